// The slave module's pages against korvan-sim on a pseudo-terminal: what the event grid shows
// of the module's bytes, its edits as they reach the module, the rules of the module's
// version, the grid's command column, event learning (success, cancel, refusal, a write that
// fails first), the charts of the data page, and the options page's bytes and the main unit's
// compatibility settings.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvtrackbar.h"
#include "buslink/korvanerror.h"
#include "common/timescale.h"
#include "modalwatcher.h"
#include "pages/gridcells.h"
#include "pages/slavedata.h"
#include "pages/slaveoptions.h"
#include "pages/slaveproperties.h"
#include "pagesfixture.h"
#include "shell/aux/learnwait.h"
#include "shell/frame/kvgrid.h"

using namespace korvan;
using namespace korvan::test;

namespace {

constexpr int Slave = 4;
const QString PageName = QStringLiteral("SlaveProperties");

} // namespace

class TstSlavePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;
    TSlaveProperties *page = nullptr;

    TLanDevice *Device() const { return f->Devices.DeviceByAddr(Slave); }
    int Byte(int offset)
    {
        const QByteArray b = f->Memory(Slave, "int", offset, 1);
        return b.isEmpty() ? -1 : std::uint8_t(b.at(0));
    }
    bool SetByte(int offset, int value)
    {
        return f->Set(Slave, "int", offset, QByteArray(1, char(value)));
    }
    int Count(int address, int cmd, const QString &data = {})
    {
        const QString reply =
            f->Command(QStringLiteral("count %1 %2 %3").arg(address).arg(cmd).arg(data));
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }
    QString Module(const QString &command)
    {
        return f->Command(QStringLiteral("module 4 ") + command);
    }
    void Write() { f->Devices.WriteDevice(Device(), MemoryBit(mlInt)); }
    bool Modified() const { return f->Devices.ItemByAddr(Slave, mlInt)->IsModified(); }
    QTableWidgetItem *Item(int row, int column) const
    {
        return page->SlaveGrid()->item(row, column);
    }
    QString Text(int row, int column) const
    {
        QTableWidgetItem *item = Item(row, column);
        return item ? item->text() : QString();
    }
    bool Checked(int row, int column) const
    {
        return Item(row, column)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    bool Enabled(int row, int column) const
    {
        return Item(row, column)->flags() & Qt::ItemIsEnabled;
    }
    void Click(int row, int column)
    {
        TKVGrid *grid = page->SlaveGrid();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The main window's write action of the slave module's settings.
    QAction *AddWriteAction()
    {
        auto *action = new QAction(&f->Window);
        action->setObjectName(QStringLiteral("aWrite4"));
        connect(action, &QAction::triggered, this, [this] {
            try {
                Write();
            } catch (const std::exception &) {
                // The main window reports it; the changes stay pending.
            }
        });
        return action;
    }
    TSlaveData *ShowData()
    {
        return qobject_cast<TSlaveData *>(f->Show(QStringLiteral("SlaveData")));
    }
    bool ShowPage()
    {
        page = qobject_cast<TSlaveProperties *>(f->Show(PageName));
        return page != nullptr;
    }
    // The module's version message has been received.
    bool VersionIn(int version)
    {
        return QTest::qWaitFor([&] { return page->Model().ModuleVersion == version; },
                               Scaled(3000));
    }

private slots:
    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start({QStringLiteral("--learn"), QString::number(Scaled(150))}));
    }
    void cleanup()
    {
        page = nullptr;
        f.reset();
    }

    // The factory contents: events 1 and 2 with their commands and enabled, the other events
    // without a command (no learning, no enabling), every line counted, all four selectable
    // lines negative.
    void showsTheModule()
    {
        QVERIFY(ShowPage());
        QCOMPARE(Text(2, 0), QString::fromUtf16(u"Событие 1"));
        QVERIFY(Text(2, 8).startsWith(QString::fromUtf16(u"Поставить на охрану")));
        QVERIFY(Text(3, 8).startsWith(QString::fromUtf16(u"Снять с охраны")));
        QCOMPARE(Text(4, 8), QString());
        QVERIFY(Checked(2, 10));
        QVERIFY(Checked(3, 10));
        QVERIFY(!Checked(4, 10));
        QVERIFY(!Enabled(4, 10));
        QVERIFY(!Enabled(4, 9));
        QVERIFY(Enabled(2, 9));
        for (int c = 2; c <= 7; ++c)
            QVERIFY(Checked(5, c));
        for (int line = 1; line <= 4; ++line)
            QCOMPARE(int(page->Model().Lines[line].Polarity), 0);
        QCOMPARE(Text(3, 1), QString::fromUtf16(u"автомобиль"));
        QVERIFY(VersionIn(0x0510));
        // The event and data-source columns hold their texts whole.
        const QFontMetrics fm(page->SlaveGrid()->font());
        QCOMPARE(Text(9, 0), QString::fromUtf16(u"Событие 8"));
        for (int c : {0, 1}) {
            QVERIFY(page->SlaveGrid()->columnWidth(c) > fm.horizontalAdvance(Text(9, 0)));
            QVERIFY(page->SlaveGrid()->columnWidth(c) > fm.horizontalAdvance(Text(3, 1)));
        }
        // The lines' row: each line's number over its wire picture (the validator's colours),
        // the row tall enough for both.
        for (int c = 2; c <= 7; ++c) {
            QCOMPARE(Text(1, c), QString::number(c - 1));
            QCOMPARE(page->SlaveGrid()->item(1, c)->data(WireRole).toInt(), c + 14);
        }
        QVERIFY(page->SlaveGrid()->rowHeight(1) >= fm.height() + 8);
    }

    void hints_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("hint");
        const QString source = QString::fromUtf16(
            u"Запоминание времени срабатывания входов (вкл)/порядка срабатывания (выкл)");
        QTest::newRow("title events") << 0 << 0 << QString::fromUtf16(u"События");
        QTest::newRow("title command") << 0 << 8 << QString::fromUtf16(u"События");
        QTest::newRow("title source") << 0 << 1 << source;
        QTest::newRow("fixed polarity") << 0 << 2 << QString::fromUtf16(u"Полярность");
        QTest::newRow("polarity") << 0 << 3 << QString::fromUtf16(u"Изменить полярность");
        QTest::newRow("line 6 polarity") << 0 << 7 << QString::fromUtf16(u"Полярность");
        QTest::newRow("title learn") << 0 << 9 << QString::fromUtf16(u"Обучение");
        QTest::newRow("title enable")
            << 0 << 10 << QString::fromUtf16(u"Разрешение обработки событий");
        QTest::newRow("line numbers") << 1 << 3 << QString();
        QTest::newRow("chart") << 5 << 0 << QString::fromUtf16(u"Показать график");
        QTest::newRow("source") << 9 << 1 << source;
        QTest::newRow("mask") << 4 << 6
                              << QString::fromUtf16(u"Маска учета входов при определении события");
        QTest::newRow("command") << 4 << 8 << QString();
        QTest::newRow("learn") << 4 << 9 << QString::fromUtf16(u"Обучить событию");
        QTest::newRow("enable") << 4 << 10 << QString::fromUtf16(u"Разрешить обработку события");
    }
    void hints()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, hint);
        QVERIFY(ShowPage());
        QCOMPARE(page->SlaveHint(row, column), hint);
    }

    // Polarity, mask, data source, enabling and the command menu reach the module's bytes.
    void gridEdits()
    {
        QVERIFY(ShowPage());
        QVERIFY(VersionIn(0x0510));
        Click(0, 2); // line 1: fixed
        QVERIFY(!Modified());
        Click(0, 3); // line 2 (Bit 3) becomes positive
        QVERIFY(Modified());
        Click(5, 5);  // event 4, line 4 (Bit 1)
        Click(6, 1);  // event 5 from manual entry
        Click(4, 10); // event 3: no command, not enabled: nothing
        QVERIFY(!page->Model().Events[2].Enabled);
        Click(3, 10);           // event 2 disabled
        page->SlaveClick(7, 8); // event 6's command menu
        QMenu *menu = page->CommandMenu();
        QTRY_VERIFY(menu->isVisible());
        for (QAction *action : menu->actions())
            QCOMPARE(action->isChecked(), false);
        for (QAction *action : menu->actions())
            if (action->data().toInt() == 10) action->trigger();
        menu->hide();
        QVERIFY(Text(7, 8).startsWith(QString::fromUtf16(u"Запустить двигатель")));
        QVERIFY(!Checked(7, 10));
        QVERIFY(Enabled(7, 9));
        Click(7, 10);
        Write();
        QCOMPARE(Byte(1), 0xF7);
        QCOMPARE(Byte(6 + 3), 0x3D);
        QCOMPARE(Byte(42), 0x10);
        QCOMPARE(Byte(2), 0x21);
        QCOMPARE(Byte(14 + 5), 106);
        // The menu ticks the event's own command.
        page->SlaveClick(2, 8);
        QTRY_VERIFY(menu->isVisible());
        for (QAction *action : menu->actions())
            QCOMPARE(action->isChecked(), action->data().toInt() == 0);
        menu->hide();
    }

    // Bytes outside 96..111 are no command: nothing shown, no learning, no enabling, and
    // written back as they were.
    void bytesOutsideTheCommands()
    {
        QVERIFY(SetByte(14 + 2, 50));
        QVERIFY(SetByte(14 + 3, 120));
        QVERIFY(SetByte(14 + 4, 96));
        QVERIFY(ShowPage());
        QCOMPARE(Text(4, 8), QString());
        QCOMPARE(Text(5, 8), QString());
        QVERIFY(Text(6, 8).startsWith(QString::fromUtf16(u"Поставить на охрану")));
        QVERIFY(!Enabled(5, 9));
        Click(5, 9);
        Click(5, 10);
        QCOMPARE(Count(Slave, 112), 0);
        QVERIFY(!page->Model().Events[3].Enabled);
        Click(2, 10); // some other change
        Write();
        QCOMPARE(Byte(14 + 2), 50);
        QCOMPARE(Byte(14 + 3), 120);
        QCOMPARE(Byte(2), 0x02);
    }

    // The data-source column by version: shown from 0x0510 and while unknown; hidden before,
    // and such a module gets SeqEvent 0 written.
    void versionRules_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("known");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("written");
        QTest::newRow("0x0510") << "0510" << 0x0510 << true << 0x05;
        QTest::newRow("0x050F") << "050f" << 0x050F << false << 0x00;
        QTest::newRow("not known") << "none" << 0 << true << 0x05;
    }
    void versionRules()
    {
        QFETCH(QString, version);
        QFETCH(int, known);
        QFETCH(bool, shown);
        QFETCH(int, written);
        QCOMPARE(Module(QStringLiteral("version ") + version), QStringLiteral("ok"));
        QVERIFY(SetByte(42, 0x05));
        QVERIFY(ShowPage());
        if (known) {
            QVERIFY(VersionIn(known));
        } else {
            // The version query has gone out and stayed unanswered.
            QTRY_VERIFY(Count(Slave, 48) >= 1);
            QTest::qWait(Scaled(300));
            QCOMPARE(int(page->Model().ModuleVersion), 0);
        }
        QCOMPARE(page->SlaveGrid()->columnWidth(1), shown ? page->SlaveGrid()->columnWidth(0) : 0);
        QCOMPARE(Text(2, 1).isEmpty(), !shown);
        Click(2, 10); // some change to write
        Write();
        QCOMPARE(Byte(42), written);
    }

    // Column 8 takes the rest of the grid's width, never less than 204 pixels.
    void commandColumn()
    {
        QVERIFY(ShowPage());
        TKVGrid *grid = page->SlaveGrid();
        grid->resize(1200, grid->height());
        page->FitCommandColumn();
        int others = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (c != 8) others += grid->columnWidth(c);
        QCOMPARE(grid->columnWidth(8), grid->viewport()->width() - 10 - 1 - others);
        QVERIFY(grid->columnWidth(8) > 204);
        grid->setMinimumWidth(0);
        grid->resize(300, grid->height());
        page->FitCommandColumn();
        QCOMPARE(grid->columnWidth(8), 204);
    }

    // The chart cell asks for the data page with that event; the page's activation and
    // deactivation switch the module's live reports.
    void chartLinkAndActivation()
    {
        QSignalSpy requested(f->Host, &TPageHost::PageRequested);
        const int onBefore = Count(Slave, 0, QStringLiteral("01"));
        QVERIFY(ShowPage());
        QTRY_COMPARE(Count(Slave, 0, QStringLiteral("01")), onBefore + 1);
        Click(4, 0);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("aSlaveData"));
        QCOMPARE(requested.at(0).at(1).toInt(), 2);
        QCOMPARE(page->CurrentEvent(), 2);
        const int offBefore = Count(Slave, 0, QStringLiteral("00"));
        QVERIFY(f->Show(QStringLiteral("ValidatorProperties")));
        QTRY_COMPARE(Count(Slave, 0, QStringLiteral("00")), offBefore + 1);
    }

    // Learning: pending changes written first, 112 with the event, 6 to the main unit, the
    // dialog until the module's broadcast, the enable flags read again, 0 with 1 at the end.
    void learningSucceeds()
    {
        QVERIFY(SetByte(2, 0x00));
        QVERIFY(ShowPage());
        AddWriteAction();
        Click(6, 4); // a pending change: event 5, line 3
        QVERIFY(Modified());
        bool shown = false;
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            shown =
                page->LearnWait()->windowTitle() == QString::fromUtf16(u"Обучить событию") &&
                page->LearnWait()->Instruction() ==
                    QString::fromUtf16(u"Нажмите кнопку штатного брелка автомобиля для события") &&
                page->LearnWait()->ItemText() == QString::fromUtf16(u"\"Снять с охраны\"") &&
                page->Status() == QString::fromUtf16(u"Обучение событию \"Снять с охраны\"...") &&
                Byte(6 + 4) == 0x3B;
            return true;
        });
        const int endsBefore = Count(Slave, 0, QStringLiteral("01"));
        Click(3, 9);
        QTRY_COMPARE(page->Status(), QString::fromUtf16(u"Обучение закончено"));
        QVERIFY(shown);
        QVERIFY(page->Model().Events[1].Enabled);
        QVERIFY(!page->Model().Events[0].Enabled);
        QVERIFY(Checked(3, 10));
        QCOMPARE(Count(Slave, 112, QStringLiteral("01")), 1);
        QCOMPARE(Count(Slave, 112, QStringLiteral("ff")), 0);
        QCOMPARE(Count(2, 6), 1);
        QCOMPARE(Count(Slave, 0, QStringLiteral("01")), endsBefore + 1);
    }

    // Cancelled by the button or by the module's 255: the cancel request goes out, nothing is
    // read again.
    void learningCancelled_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("cancel button") << true;
        QTest::newRow("module reports 255") << false;
    }
    void learningCancelled()
    {
        QFETCH(bool, byButton);
        QVERIFY(SetByte(2, 0x00));
        QVERIFY(ShowPage());
        QCOMPARE(Module(QStringLiteral("learn hold")), QStringLiteral("ok"));
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            if (byButton)
                page->LearnWait()->CancelButton()->click();
            else
                Module(QStringLiteral("complete 255"));
            return true;
        });
        page->Learn(0);
        QVERIFY(watch.Done());
        QCOMPARE(page->Status(), QString::fromUtf16(u"Обучение отменено"));
        QVERIFY(!page->Model().Events[0].Enabled);
        QCOMPARE(Count(Slave, 112, QStringLiteral("ff")), 1);
        QCOMPARE(page->LearningEvent(), -1);
    }

    // A broadcast of another event does not end the run; only the event being learned does.
    void otherEventsBroadcastIgnored()
    {
        QVERIFY(SetByte(2, 0x00));
        QVERIFY(ShowPage());
        QCOMPARE(Module(QStringLiteral("learn hold")), QStringLiteral("ok"));
        int step = 0;
        bool stillOpen = false;
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            if (step == 0) {
                Module(QStringLiteral("complete 0"));
                ++step;
                return false;
            }
            if (step++ < 10) return false;
            stillOpen = page->LearnWait()->isVisible();
            Module(QStringLiteral("complete 1"));
            return true;
        });
        page->Learn(1);
        QVERIFY(stillOpen);
        QCOMPARE(page->Status(), QString::fromUtf16(u"Обучение закончено"));
        QVERIFY(page->Model().Events[1].Enabled);
    }

    // A wrong echo or no answer: "Команда обучения не принята.", no dialog, nothing to the
    // main unit, no closing command.
    void learningRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("event");
        QTest::newRow("wrong echo") << "wrong" << 1;
        QTest::newRow("silent, event 1") << "silent" << 0;
        QTest::newRow("silent, event 2") << "silent" << 1;
    }
    void learningRefused()
    {
        QFETCH(QString, mode);
        QFETCH(int, event);
        QVERIFY(ShowPage());
        QCOMPARE(Module(QStringLiteral("learn ") + mode), QStringLiteral("ok"));
        const int endsBefore = Count(Slave, 0, QStringLiteral("01"));
        bool shown = false;
        TWatcher watch([&] {
            if (page->LearnWait() && page->LearnWait()->isVisible()) {
                shown = true;
                page->LearnWait()->reject();
            }
            return false;
        });
        QString error;
        try {
            page->Learn(event);
        } catch (const EKorvan &e) {
            error = e.Text();
        }
        QCOMPARE(error, QString::fromUtf16(u"Команда обучения не принята."));
        QVERIFY(!shown);
        QCOMPARE(Count(2, 6), 0);
        QCOMPARE(Count(Slave, 0, QStringLiteral("01")), endsBefore);
    }

    // A write of the pending changes that fails stops the learning before its request.
    void failedWriteStopsLearning()
    {
        QVERIFY(ShowPage());
        AddWriteAction();
        Click(6, 4);
        // The module stops answering: the write fails and the changes stay pending.
        QCOMPARE(f->Command(QStringLiteral("silent 4 on")), QStringLiteral("ok"));
        page->Learn(0);
        QVERIFY(Modified());
        QCOMPARE(Count(Slave, 112), 0);
        QVERIFY(!page->LearnWait() || !page->LearnWait()->isVisible());
    }

    // The recording duration stores ten times its position and the derived byte 2000 div the
    // position; the accuracy shows a percentage of 256.
    void optionBytes_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("derived");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5 s") << 25 << 250 << 80 << QStringLiteral("2.5 [c]");
        QTest::newRow("1.0 s") << 10 << 100 << 200 << QStringLiteral("1.0 [c]");
    }
    void optionBytes()
    {
        QFETCH(int, position);
        QFETCH(int, byte);
        QFETCH(int, derived);
        QFETCH(QString, text);
        auto *options = qobject_cast<TSlaveOptions *>(f->Show(QStringLiteral("SlaveOptions")));
        QVERIFY(options);
        // The module's 1.5 s.
        QCOMPARE(options->Duration()->Position(), 15);
        options->Duration()->setValue(position);
        QCOMPARE(options->Duration()->ValueLabel()->text(), text);
        options->Accuracy()->setValue(224);
        QCOMPARE(options->Accuracy()->ValueLabel()->text(), QStringLiteral("88%"));
        QVERIFY(Modified());
        Write();
        QCOMPARE(Byte(5), byte);
        QCOMPARE(Byte(43), derived);
        QCOMPARE(Byte(4), 224);
    }

    // The compatibility boxes are the main unit's options: one value on both pages, written
    // to the main unit, locked by its read-only bits.
    void compatibilityBoxes()
    {
        QVERIFY(f->SetByte(197, 0x00));
        QVERIFY(f->SetByte(269, 0xF7));
        QVERIFY(f->Show(QStringLiteral("SlaveOptions")));
        auto *mine = f->Find<TKVCheckBox>(QStringLiteral("SlaveOptions"), "KVCheckBox9");
        auto *main = f->Find<TKVCheckBox>(QStringLiteral("MainOptions"), "KVCheckBox9");
        QVERIFY(mine && main);
        QVERIFY(!mine->isChecked());
        mine->click();
        QVERIFY(mine->isChecked());
        QVERIFY(main->isChecked());
        QVERIFY(f->Settings()->IsModified());
        f->Write();
        QCOMPARE(f->Byte(197), 0x10);
        // A clear bit 3 of byte 269 locks the alarm delay and the tag check.
        QVERIFY(!f->Find<TKVCheckBox>(QStringLiteral("SlaveOptions"), "KVCheckBox8")->isEnabled());
        QVERIFY(!f->Find<TKVCheckBox>(QStringLiteral("SlaveOptions"), "KVCheckBox11")->isEnabled());
        QVERIFY(mine->isEnabled());
    }

    // Record byte 7 holds samples 8..15 of line 3 (Bit 1): column 2 of row 4. A sample is
    // active when it equals the line's polarity (line 3 negative here).
    void chartSamples()
    {
        QCOMPARE(Module(QStringLiteral("record 1 ffffffff0000ff0f")), QStringLiteral("ok"));
        TSlaveData *data = ShowData();
        QVERIFY(data);
        QTRY_VERIFY(data->ModuleVersion() == 0x0510);
        QVERIFY(!data->SequenceMode(0));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(data->ImageAt(0, 4, 2, i),
                     i < 4 ? TSlaveData::siInactive : TSlaveData::siActive);
            QCOMPARE(data->ImageAt(0, 4, 1, i), TSlaveData::siInactive);
            // Byte 6 (Bit 0, line 4, negative): all high.
            QCOMPARE(data->ImageAt(0, 5, 2, i), TSlaveData::siInactive);
        }
        QCOMPARE(data->Title(0), QString::fromUtf16(u"Источник данных: автомобиль"));
        // Drawn from those samples: green where active, at any size of the window.
        for (const QSize size : {QSize(700, 900), QSize(200, 150)}) {
            f->Window.resize(size);
            TKVGrid *grid = data->Grid(0);
            const QImage image = grid->viewport()->grab().toImage();
            const QRect cell = grid->visualRect(grid->model()->index(4, 2));
            const QColor active = image.pixelColor(cell.left() + 4 * 6 + 1, cell.center().y());
            const QColor inactive =
                image.pixelColor(cell.left() + 4 * 1 + 1, cell.center().y() - 2);
            QCOMPARE(active, QColor(0x20, 0xA0, 0x20));
            QVERIFY(inactive != active);
        }
    }

    // Sequences: a known version from 0x0510 and the event's bit; steps beyond the length
    // are drawn as such. Otherwise the timeline, and no source title while the version is
    // not known.
    void chartModes_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<QString>("title");
        QTest::newRow("0x0510") << "0510" << true
                                << QString::fromUtf16(u"Источник данных: ручной ввод");
        QTest::newRow("0x050F") << "050f" << false << QString();
        QTest::newRow("not known") << "none" << false << QString();
    }
    void chartModes()
    {
        QFETCH(QString, version);
        QFETCH(bool, sequence);
        QFETCH(QString, title);
        QCOMPARE(Module(QStringLiteral("version ") + version), QStringLiteral("ok"));
        QVERIFY(SetByte(42, 0x01));
        TSlaveData *data = ShowData();
        QVERIFY(data);
        if (version != QLatin1String("none"))
            QTRY_VERIFY(data->ModuleVersion() != 0);
        else
            QTRY_VERIFY(Count(Slave, 48) >= 1);
        QCOMPARE(data->SequenceMode(0), sequence);
        QCOMPARE(data->Title(0), title);
        if (sequence) {
            // Steps 0x0F, 0x07, 0x0F, 0x07 of four; line 2 (Bit 3) negative.
            QCOMPARE(data->ImageAt(0, 2, 1, 0), TSlaveData::siInactive);
            QCOMPARE(data->ImageAt(0, 2, 2, 7), TSlaveData::siActiveStep);
            QCOMPARE(data->ImageAt(0, 2, 4, 3), TSlaveData::siActiveStep);
            QCOMPARE(data->ImageAt(0, 2, 5, 0), TSlaveData::siBeyond);
            QCOMPARE(data->ImageAt(0, 6, 15, 0), TSlaveData::siBeyond);
        } else {
            // The factory timeline: line 2 (Bit 3) pulled low in groups 2..5.
            QCOMPARE(data->ImageAt(0, 2, 1, 0), TSlaveData::siInactive);
            QCOMPARE(data->ImageAt(0, 2, 3, 0), TSlaveData::siActive);
        }
    }

    // A recording pointer is taken only with the whole record inside the data memory; a new
    // pointer is read from at the next read of the data memory.
    void recordPointers()
    {
        QVERIFY(f->Set(Slave, "int", 22, QByteArray::fromHex("f01f001c")));
        f->RW.Clear();
        TSlaveData *data = ShowData();
        QVERIFY(data);
        QVERIFY(!data->RecordAvailable(0));
        QCOMPARE(data->Title(0), QString::fromUtf16(u"Запись события недоступна"));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(data->ImageAt(0, 1, 1, i), TSlaveData::siInactive);
        QVERIFY(data->findChild<TKVData *>(QStringLiteral("kvdM1"))->GetAddr() != 0x1FF0);
        QVERIFY(data->RecordAvailable(1));
        QCOMPARE(data->findChild<TKVData *>(QStringLiteral("kvdM2"))->GetAddr(), 0x1C00);
        QCOMPARE(data->findChild<TKVData *>(QStringLiteral("kvdMS3"))->GetAddr(), 0x1880);
        const bool readThere =
            std::any_of(f->RW.Reads.begin(), f->RW.Reads.end(), [](const auto &b) {
                return b.Device == Slave && b.Mem == mlFlash && b.Address >= 0x1C00 &&
                       b.Address < 0x1C00 + 90;
            });
        QVERIFY(readThere);
    }

    // The mask column reaches the properties page; any other cell goes back to it.
    void chartClicks()
    {
        QVERIFY(ShowPage());
        TSlaveData *data = ShowData();
        QVERIFY(data);
        QSignalSpy requested(f->Host, &TPageHost::PageRequested);
        QVERIFY(!Modified());
        data->ChartClick(2, 0, TSlaveData::MaskColumn);
        QCOMPARE(requested.count(), 0);
        QVERIFY(!Modified());
        TKVGrid *grid = data->Grid(2);
        const QRect cell = grid->visualRect(grid->model()->index(4, TSlaveData::MaskColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(Modified());
        QCOMPARE(int(page->Model().Events[2].Mask), 0x3D);
        QCOMPARE(grid->item(4, TSlaveData::MaskColumn)->checkState(), Qt::Unchecked);
        QCOMPARE(requested.count(), 0);
        data->ChartClick(2, 3, 7);
        data->ChartClick(2, 0, 3);
        QCOMPARE(requested.count(), 2);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("aSlaveProperties"));
        QCOMPARE(requested.at(0).at(1).toInt(), -1);
    }
};

QTEST_MAIN(TstSlavePage)
#include "tst_slavepage.moc"
