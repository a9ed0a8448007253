// The validator's page against korvan-sim on a pseudo-terminal: what the grids show of the
// module's bytes, the rules of roles, code-entry time and blocking, the overloads and the
// service PIN as they reach the module, the lines' live changes in the bus monitor, and code
// and channel learning (success, cancel, refusal).

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvtrackbar.h"
#include "buslink/korvanerror.h"
#include "catalogue/iomodel.h"
#include "common/timescale.h"
#include "devmem/msgmemoryitem.h"
#include "modalwatcher.h"
#include "monitor/logger.h"
#include "pages/gridcells.h"
#include "pages/validatorproperties.h"
#include "pagesfixture.h"
#include "shell/aux/learnwait.h"
#include "shell/frame/kvgrid.h"

using namespace korvan;
using namespace korvan::test;

namespace {

constexpr int Validator = 14;
const QString PageName = QStringLiteral("ValidatorProperties");

} // namespace

class TstValidatorPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;
    TValidatorProperties *page = nullptr;
    TLogger *logger = nullptr;

    TLanDevice *Device() const { return f->Devices.DeviceByAddr(Validator); }
    int Byte(int offset)
    {
        const QByteArray b = f->Memory(Validator, "int", offset, 1);
        return b.isEmpty() ? -1 : std::uint8_t(b.at(0));
    }
    bool SetByte(int offset, int value)
    {
        return f->Set(Validator, "int", offset, QByteArray(1, char(value)));
    }
    int Count(int address, int cmd, const QString &data = {})
    {
        const QString reply =
            f->Command(QStringLiteral("count %1 %2 %3").arg(address).arg(cmd).arg(data));
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }
    void Write() { f->Devices.WriteDevice(Device(), StorableMemories); }
    void Read() { f->Devices.ReadDevice(Device(), MemoryBit(mlInt)); }
    QString SlaveText(int row, int column) const
    {
        QTableWidgetItem *item = page->SlaveGrid()->item(row, column);
        return item ? item->text() : QString();
    }
    QVariant SlaveData(int row, int column, int role) const
    {
        QTableWidgetItem *item = page->SlaveGrid()->item(row, column);
        return item ? item->data(role) : QVariant();
    }
    QString AnalogText(int row, int column) const
    {
        QTableWidgetItem *item = page->AnalogGrid()->item(row, column);
        return item ? item->text() : QString();
    }
    // A mouse click on a grid cell, pressed and released over it.
    void Click(TKVGrid *grid, int row, int column)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void ChooseRole(int row, const char *menuName, int tag)
    {
        page->SlaveClick(row, 5);
        QMenu *menu = page->Menu(menuName);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        for (QAction *action : menu->actions())
            if (action->data().toInt() == tag) action->trigger();
        menu->hide();
    }
    TKVTrackBar *Bar5() const
    {
        return page->findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar5"));
    }
    QCheckBox *CheckBox1() const
    {
        return page->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    }
    // The validator's settings have changes waiting to be written.
    bool Modified() const { return f->Devices.ItemByAddr(Validator, mlInt)->IsModified(); }

    bool ShowPage()
    {
        page = qobject_cast<TValidatorProperties *>(f->Show(PageName));
        return page != nullptr;
    }

private slots:
    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start({QStringLiteral("--learn"), QString::number(Scaled(150))}));
        auto owned = std::make_unique<TLogger>();
        logger = owned.get();
        f->Adapter->SetLogger(std::move(owned));
    }
    void cleanup()
    {
        page = nullptr;
        f.reset();
    }

    // The factory contents: negative inputs, input 2 carries the activation signal (and so
    // leaves the code mask), output 6 is off; the code-entry time unticks the blocking box.
    void showsTheModule()
    {
        QVERIFY(ShowPage());
        QCOMPARE(SlaveText(2, 5), QString::fromUtf16(u"Вход сигнала активизации "));
        QCOMPARE(SlaveText(3, 5), QString::fromUtf16(u"Ввод события"));
        QCOMPARE(SlaveText(1, 5), QString::fromUtf16(u"Выход на пасивную блокировку"));
        QCOMPARE(SlaveText(6, 5), QString::fromUtf16(u"Выход выключен "));
        for (int row = 2; row <= 5; ++row)
            QCOMPARE(SlaveData(row, 1, ImageRole).toInt(), int(io::ImagePolarityNegative));
        // The line with a role is out of the code, while the byte stays as the module has it.
        QCOMPARE(int(page->Inputs().EffectiveMask()), 0x37);
        QCOMPARE(int(page->Inputs().CodeMask), 0x3F);
        QVERIFY(!SlaveData(2, 4, Qt::CheckStateRole).isValid());
        QVERIFY(SlaveData(3, 4, Qt::CheckStateRole).toInt() == Qt::Checked);
        QCOMPARE(Bar5()->Position(), 20);
        QTRY_VERIFY(!CheckBox1()->isChecked());
        // No analog input: the channel columns are empty.
        QCOMPARE(AnalogText(1, 1), QString());
        // A write leaves the mask nobody touched as it was.
        Write();
        QCOMPARE(Byte(6), 0x3F);
        QCOMPARE(Byte(7), 0x3F);
        // Polarities, inversions and roles go back as they came.
        QCOMPARE(Byte(1), 0xFF);
        QCOMPARE(Byte(59), 0xF0);
        QCOMPARE(Byte(60), 0);
        // The page told the module it is open.
        QVERIFY(Count(Validator, 0, QStringLiteral("01")) >= 1);
        const int closed = Count(Validator, 0, QStringLiteral("00"));
        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        QCOMPARE(Count(Validator, 0, QStringLiteral("00")), closed + 1);
    }

    // What the lines' cells show by the kind of line: the wire picture and number in column 0,
    // the polarity picture (fixed and disabled on the outputs), the code mask box only on a
    // plain input. Factory contents: input 2 holds the activation role.
    void slaveGridCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("polarityButton");
        QTest::addColumn<bool>("maskBox");
        QTest::newRow("output 1") << 1 << false << false;
        QTest::newRow("input with a role") << 2 << true << false;
        QTest::newRow("plain input") << 3 << true << true;
        QTest::newRow("plain input 5") << 5 << true << true;
        QTest::newRow("output 6") << 6 << false << false;
    }
    void slaveGridCells()
    {
        QFETCH(int, row);
        QFETCH(bool, polarityButton);
        QFETCH(bool, maskBox);
        QVERIFY(ShowPage());
        QCOMPARE(SlaveText(row, 0), QString::number(row));
        QCOMPARE(SlaveData(row, 0, WireRole).toInt(), row + 15);
        QCOMPARE(SlaveData(row, 1, ImageRole).toInt(), int(io::ImagePolarityNegative));
        QCOMPARE(SlaveData(row, 1, ImageEnabledRole).toBool(), polarityButton);
        QCOMPARE(SlaveData(row, 1, ButtonRole).toBool(), polarityButton);
        QCOMPARE(SlaveText(row, 1), QString());
        QCOMPARE(SlaveData(row, 4, Qt::CheckStateRole).isValid(), maskBox);

        // The pictures are painted: the wire's strip at the bottom of column 0 and the
        // polarity picture differ from an empty cell of the same grid.
        TKVGrid *grid = page->SlaveGrid();
        const QImage shot = grid->viewport()->grab().toImage();
        const auto cell = [&](int r, int c) {
            return grid->visualRect(grid->model()->index(r, c));
        };
        const QColor empty = shot.pixelColor(cell(7, 0).center());
        const QRect wire = cell(row, 0);
        QVERIFY(shot.pixelColor(wire.center().x(), wire.bottom() - 3) != empty);
        QVERIFY(shot.pixelColor(cell(row, 1).center() + QPoint(4, 4)) != empty);
    }

    // Every title of the grids fits: the turned ones in the header row's height, the others
    // in their columns.
    void gridTitlesFit()
    {
        QVERIFY(ShowPage());
        TKVGrid *grid = page->SlaveGrid();
        QCOMPARE(grid->rowHeight(0), 75);
        const QFontMetrics metrics(grid->font());
        int turned = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString text = SlaveText(0, c);
            QVERIFY(!text.isEmpty());
            const int width = metrics.horizontalAdvance(text);
            if (SlaveData(0, c, VerticalTextRole).toBool()) {
                ++turned;
                // Turned, and made smaller as far as it is still readable where it must.
                const int room = grid->rowHeight(0) - 2 * TGridCellDelegate::TextPadding;
                const QFont font = TGridCellDelegate::TurnedFont(grid->font(), text, room);
                QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= room, qPrintable(text));
                QVERIFY(QFontInfo(font).pixelSize() >= TGridCellDelegate::MinTextPixels);
                QVERIFY2(QFontMetrics(font).height() <= grid->columnWidth(c), qPrintable(text));
            } else {
                QVERIFY2(width + 8 <= grid->columnWidth(c), qPrintable(text));
            }
        }
        QCOMPARE(turned, 5);
        TKVGrid *analog = page->AnalogGrid();
        for (int r = 0; r < analog->rowCount(); ++r) {
            const QString text = AnalogText(r, 0);
            QVERIFY(!text.isEmpty());
            QVERIFY2(QFontMetrics(analog->font()).horizontalAdvance(text) + 8 <=
                         analog->columnWidth(0),
                     qPrintable(text));
        }
        // The grids show all their columns.
        for (TKVGrid *g : {grid, analog})
            QVERIFY(g->horizontalHeader()->length() <= g->viewport()->width());
    }

    void hintsOfTheGrids_data()
    {
        QTest::addColumn<bool>("analog");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("hint");
        QTest::newRow("polarity") << false << 1 << 1 << QString::fromUtf16(u"Полярность");
        QTest::newRow("inversion") << false << 3 << 2 << QString::fromUtf16(u"Инверсия входа");
        QTest::newRow("no inversion on outputs") << false << 1 << 2 << QString();
        QTest::newRow("type") << false << 4 << 3 << QString::fromUtf16(u"Цифровой\\Аналоговый");
        QTest::newRow("learn code") << false << 7 << 4 << QString::fromUtf16(u"Обучить коду");
        QTest::newRow("code on") << false << 8 << 4
                                 << QString::fromUtf16(u"Разрешить обработку кода");
        QTest::newRow("role") << false << 6 << 5
                              << QString::fromUtf16(u"Режим работы входа/выхода");
        QTest::newRow("channel mask")
            << true << 2 << 5 << QString::fromUtf16(u"Использовать/не использовать вход");
        QTest::newRow("channel learn")
            << true << 4 << 16 << QString::fromUtf16(u"Кнопка \"Обучить входу\"");
        QTest::newRow("row titles") << true << 4 << 0 << QString();
    }
    void hintsOfTheGrids()
    {
        QFETCH(bool, analog);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, hint);
        QVERIFY(ShowPage());
        QCOMPARE(analog ? page->AnalogHint(row, column) : page->SlaveHint(row, column), hint);
    }

    // Edits in the grid travel to the module: polarity, inversion, mask, output roles.
    void gridEdits()
    {
        QVERIFY(ShowPage());
        Click(page->SlaveGrid(), 3, 1); // input 3 positive
        Click(page->SlaveGrid(), 5, 2); // input 5 inverted
        Click(page->SlaveGrid(), 4, 4); // input 4 leaves the code mask
        Click(page->SlaveGrid(), 2, 4); // input 2 holds a role: no mask change
        Click(page->SlaveGrid(), 1, 1); // the outputs' polarity is fixed
        ChooseRole(6, "pmOut6", 1);
        ChooseRole(1, "pmOut1", 1);
        QCOMPARE(SlaveText(6, 5), QString::fromUtf16(u"Выход на реле клаксона"));
        QCOMPARE(SlaveData(3, 1, ImageRole).toInt(), int(io::ImagePolarityPositive));
        QVERIFY(Modified());
        Write();
        QCOMPARE(Byte(1), 0xFB);
        QCOMPARE(Byte(59), 0xF1);
        // Input 4 left the code; input 2's bit stays as the module had it.
        QCOMPARE(Byte(6), 0x3D);
        QCOMPARE(int(page->Inputs().EffectiveMask()), 0x35);
        QCOMPARE(Byte(58), 1);
        QCOMPARE(Byte(61), 1);
    }

    // Role bytes out of range show as unknown and go back unchanged.
    void unknownRoles()
    {
        QVERIFY(SetByte(58, 7));
        QVERIFY(SetByte(61, 9));
        QVERIFY(SetByte(69, 0xC8));
        QVERIFY(ShowPage());
        QCOMPARE(SlaveText(1, 5), QStringLiteral("?"));
        QCOMPARE(SlaveText(6, 5), QStringLiteral("?"));
        for (int row = 3; row <= 5; ++row)
            QCOMPARE(SlaveText(row, 5), QString::fromUtf16(u"Ввод события"));
        Click(page->SlaveGrid(), 3, 2);
        Write();
        QCOMPARE(Byte(58), 7);
        QCOMPARE(Byte(61), 9);
        QCOMPARE(Byte(69), 0xC8);
    }

    // The page never changes the mask byte by itself: not at a read without the page shown,
    // not through the factory values; the installer's role choice takes a line out of it.
    void maskKeptUnlessTouched()
    {
        // Read, the page never shown: nothing is due for the module.
        Read();
        QCoreApplication::processEvents();
        QVERIFY(!Modified());
        QVERIFY(SetByte(6, 0x3F));
        Read();
        QCoreApplication::processEvents();
        QVERIFY(!Modified());
        // The factory values give the factory mask.
        QVERIFY(SetByte(6, 0x00));
        Read();
        f->Devices.ResetDevice(Device(), MemoryBit(mlInt));
        Write();
        QCOMPARE(Byte(6), 0x3F);
        // Input 3 given the activation role by the installer leaves the code (bit 2); the
        // other bits stay.
        QVERIFY(ShowPage());
        ChooseRole(3, "pmIn2_5", 1);
        Write();
        QCOMPARE(Byte(6), 0x3B);
    }

    // "Вход сигнала отложенной активизации" needs a code-entry time: at 0 the choice changes
    // nothing.
    void delayedActivationRefusedAtTimeZero()
    {
        QVERIFY(ShowPage());
        Bar5()->SetPosition(0);
        QTRY_VERIFY(CheckBox1()->isChecked());
        QCOMPARE(Bar5()->Position(), 0);
        const int mask = page->Inputs().CodeMask;
        ChooseRole(4, "pmIn2_5", 2);
        QCOMPARE(SlaveText(4, 5), QString::fromUtf16(u"Ввод события"));
        QCOMPARE(int(page->Inputs().StatusEnLine), 4);
        QCOMPARE(int(page->Inputs().CodeMask), mask);
        // With a code-entry time it is taken.
        Bar5()->SetPosition(40);
        QTRY_VERIFY(!CheckBox1()->isChecked());
        ChooseRole(4, "pmIn2_5", 2);
        QCOMPARE(SlaveText(4, 5), QString::fromUtf16(u"Вход сигнала отложенной активизации"));
        Write();
        QCOMPARE(Byte(69), 2);
        QCOMPARE(Byte(66), 40);
    }

    // Code-entry times between 2 and 19 seconds snap to 1 and tick the blocking box.
    void codeTimeSnaps_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("10 s") << 10 << 1 << true;
        QTest::newRow("19 s") << 19 << 1 << true;
        QTest::newRow("1 s") << 1 << 1 << true;
        QTest::newRow("0 s") << 0 << 0 << true;
        QTest::newRow("20 s") << 20 << 20 << false;
        QTest::newRow("2 min") << 120 << 120 << false;
    }
    void codeTimeSnaps()
    {
        QFETCH(int, moved);
        QFETCH(int, position);
        QFETCH(bool, blocked);
        QVERIFY(ShowPage());
        Bar5()->SetPosition(moved == 20 ? 100 : 20);
        QTRY_VERIFY(!CheckBox1()->isChecked());
        Bar5()->SetPosition(moved);
        QTRY_COMPARE(Bar5()->Position(), position);
        QTRY_COMPARE(CheckBox1()->isChecked(), blocked);
        const QString label =
            position < 60
                ? QStringLiteral("%1[c]").arg(position)
                : QString::fromUtf16(u"%1[мин] %2[c]").arg(position / 60).arg(position % 60);
        QCOMPARE(Bar5()->ValueLabel()->text(), label);
        // The box ticked by hand lowers the time to 1 s; unticked, it raises it to 20 s.
        CheckBox1()->click();
        QCOMPARE(CheckBox1()->isChecked(), !blocked);
        QCOMPARE(Bar5()->Position(), blocked ? 20 : 1);
    }

    // Without an input carrying the activation signal the module cannot block after
    // activation nor open before it.
    void noActivationInput()
    {
        QVERIFY(ShowPage());
        auto *box1 = page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox1"));
        auto *box2 = page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox2"));
        box1->click();
        box2->click();
        QVERIFY(box1->isChecked());
        QVERIFY(box2->isChecked());
        ChooseRole(2, "pmIn2_5", 0);
        QCOMPARE(int(page->Inputs().StatusLine), 4);
        QVERIFY(!box1->isChecked());
        QVERIFY(!box2->isChecked());
        CheckBox1()->click();
        QVERIFY(!CheckBox1()->isChecked());
        QVERIFY(Bar5()->Position() >= 20);
        box1->click();
        QVERIFY(!box1->isChecked());
        box2->click();
        QVERIFY(!box2->isChecked());
        Write();
        QCOMPARE(Byte(60), 4);
        QCOMPARE(Byte(77) & 0x03, 0);
    }

    // Switching input 3 to analog frees its role; analog input 1's channels fill in.
    void analogSwitchReleasesTheRole()
    {
        QVERIFY(ShowPage());
        ChooseRole(3, "pmIn2_5", 1);
        QCOMPARE(int(page->Inputs().StatusLine), 1);
        QCOMPARE(SlaveText(2, 5), QString::fromUtf16(u"Ввод события"));
        Click(page->SlaveGrid(), 3, 3);
        QCOMPARE(SlaveText(3, 5), QString::fromUtf16(u"Аналоговый вход 1"));
        QCOMPARE(int(page->Inputs().StatusLine), 4);
        for (int column = 1; column <= 8; ++column)
            QCOMPARE(AnalogText(1, column), QString::number(column));
        QCOMPARE(AnalogText(1, 9), QString());
        // The analog line takes no role from its cell.
        page->SlaveClick(3, 5);
        QVERIFY(!page->Menu("pmIn2_5")->isVisible());
        // Channel mask clicks, and none on the unused input.
        Click(page->AnalogGrid(), 2, 2);
        Click(page->AnalogGrid(), 2, 10);
        Write();
        QCOMPARE(Byte(78), 0xF4);
        QCOMPARE(Byte(60), 4);
        // The factory masks use every channel.
        QCOMPARE(Byte(79), 0xFD);
        QCOMPARE(Byte(80), 0xFF);
    }

    void overloads()
    {
        QVERIFY(SetByte(76, 0x0C));
        QVERIFY(ShowPage());
        auto *memo = page->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        QCOMPARE(memo->toPlainText(), QString::fromUtf16(u"Были перегрузки на выходах 1 и 2"));
        page->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QVERIFY(Modified());
        Write();
        QCOMPARE(Byte(76), 0);
        // Read again, the flags show what the module has.
        QVERIFY(SetByte(76, 0x08));
        Read();
        QCOMPARE(memo->toPlainText(), QString::fromUtf16(u"Были перегрузки на выходе 2"));
    }

    void servicePin()
    {
        QVERIFY(f->Set(Validator, "int", 54, QByteArray::fromHex("030011")));
        QVERIFY(ShowPage());
        auto *edit = page->findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
        QCOMPARE(edit->displayText(), QStringLiteral("3-_-_"));
        // The edit follows every load, not only the page being shown.
        QVERIFY(f->Set(Validator, "int", 54, QByteArray::fromHex("010203")));
        Read();
        QCOMPARE(edit->displayText(), QStringLiteral("1-2-3"));
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QStringLiteral("94"));
        QCOMPARE(edit->displayText(), QStringLiteral("9-4-3"));
        QVERIFY(Modified());
        Write();
        QCOMPARE(f->Memory(Validator, "int", 54, 3), QByteArray::fromHex("090403"));
        // A position without a digit is stored as 17.
        edit->setCursorPosition(5);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->displayText(), QStringLiteral("9-4-_"));
        Write();
        QCOMPARE(f->Memory(Validator, "int", 54, 3), QByteArray::fromHex("090411"));
    }

    // The hidden "заблокировать после активации" is unticked each time the page is shown.
    void hiddenBoxUntickedOnShow()
    {
        QVERIFY(SetByte(77, 0x04));
        QVERIFY(ShowPage());
        auto *box3 = page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox3"));
        QVERIFY(!box3->isVisible());
        QVERIFY(!box3->isChecked());
        Write();
        QCOMPARE(Byte(77) & 0x04, 0);
    }

    // Changes of the lines reach the bus monitor as events with the changed and the logical
    // bits.
    void liveEvents()
    {
        QVERIFY(ShowPage());
        // The status answer to the page's poll comes first (the inputs at 0x0F).
        // Both waits follow the page's poll, which a loaded machine slows down.
        QTRY_COMPARE_WITH_TIMEOUT(int(page->Inputs().LastStates), 0x0F, Scaled(5000));
        logger->Clear();
        QCOMPARE(f->Command(QStringLiteral("module 14 lines 1e 01 00")), QStringLiteral("ok"));
        const auto events = [this] {
            std::vector<TLogData> found;
            for (const TLogData &r : logger->Records())
                if (r.Src == Validator && r.Cmd == 3 && r.DataLen == 3) found.push_back(r);
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(events().size(), std::size_t(3), Scaled(5000));
        const std::vector<TLogData> e = events();
        // Outputs: changed 0x11, logical: the negative inputs inverted (0x1E ^ 0x0F).
        QCOMPARE(int(e[0].Data[0]), 0x11);
        QCOMPARE(int(e[0].Data[1]), 0x11);
        QCOMPARE(int(e[0].Data[2]), 1);
        QCOMPARE(int(e[1].Data[0]), 0x91);
        QCOMPARE(int(e[1].Data[1]), 0x11);
        QCOMPARE(int(e[1].Data[2]), 1);
        QCOMPARE(int(e[2].Data[0]), 0x01);
        QCOMPARE(int(e[2].Data[1]), 0x01);
        QCOMPARE(int(e[2].Data[2]), 2);
        // Input 5 (bit 0) is at 0 and negative: its wire lamp is lit.
        QVERIFY(page->SlaveGrid()->item(5, 0)->background().style() != Qt::NoBrush);
        QVERIFY(page->SlaveGrid()->item(2, 0)->background().style() == Qt::NoBrush);
    }

    // Code learning: the write action first, 112 with slot 0, 6 to the main unit, the dialog
    // until the module's report, the code read again, 0 with 1 at the end.
    void codeLearningSucceeds()
    {
        QVERIFY(SetByte(2, 0));
        QVERIFY(ShowPage());
        QVERIFY(!page->Inputs().CodeLearned);
        bool shown = false;
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            shown = page->LearnWait()->windowTitle() == QString::fromUtf16(u"Обучить событию") &&
                    page->LearnWait()->Instruction() ==
                        QString::fromUtf16(u"Нажмите последовательно кнопки кода для события") &&
                    page->Status() == QString::fromUtf16(u"Обучение событию ...");
            return true;
        });
        const int endsBefore = Count(Validator, 0, QStringLiteral("01"));
        Click(page->SlaveGrid(), 7, 4);
        QTRY_COMPARE(page->Status(), QString::fromUtf16(u"Обучение закончено"));
        QVERIFY(shown);
        QVERIFY(page->Inputs().CodeLearned);
        QCOMPARE(page->SlaveGrid()->item(8, 4)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(Count(Validator, 112, QStringLiteral("00")), 1);
        QCOMPARE(Count(2, 6), 1);
        QCOMPARE(Count(Validator, 0, QStringLiteral("01")), endsBefore + 1);
        // The code can be switched off, not on.
        Click(page->SlaveGrid(), 8, 4);
        QVERIFY(!page->Inputs().CodeLearned);
        Click(page->SlaveGrid(), 8, 4);
        QVERIFY(!page->Inputs().CodeLearned);
    }

    // Cancelled by its button or ended with 0 by the module: the cancel request goes out and
    // the code stays as it was.
    void codeLearningCancelled_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("cancel button") << true;
        QTest::newRow("module reports 0") << false;
    }
    void codeLearningCancelled()
    {
        QFETCH(bool, byButton);
        QVERIFY(SetByte(2, 0));
        QVERIFY(ShowPage());
        QCOMPARE(f->Command(QStringLiteral("module 14 learn hold")), QStringLiteral("ok"));
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            if (byButton)
                page->LearnWait()->CancelButton()->click();
            else
                f->Command(QStringLiteral("module 14 complete 0"));
            return true;
        });
        page->LearnCode(0);
        QVERIFY(watch.Done());
        QCOMPARE(page->Status(), QString::fromUtf16(u"Обучение отменено"));
        QVERIFY(!page->Inputs().CodeLearned);
        QCOMPARE(Count(Validator, 112, QStringLiteral("ff")), 1);
        QVERIFY(Count(Validator, 0, QStringLiteral("01")) >= 2);
    }

    // A poll answer (which carries the last learning result in byte 5) and a refresh of the
    // message memory (zeros) during learning do not end it; only the module's report does.
    void learningWaitsForTheReport()
    {
        QVERIFY(ShowPage());
        // The answer to the page's own poll is in.
        QTRY_COMPARE(int(page->Inputs().LastStates), 0x0F);
        QCOMPARE(f->Command(QStringLiteral("module 14 learn hold")), QStringLiteral("ok"));
        auto *messages = dynamic_cast<TMsgMemoryItem *>(f->Devices.ItemByAddr(Validator, mlMsg));
        QVERIFY(messages);
        int step = 0;
        bool stillOpen = false;
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            switch (step) {
            case 0:
                // A status answer saying "learned".
                ++step;
                f->Command(QStringLiteral("send 14 1 3 05000001"));
                return false;
            case 1:
                if (page->Inputs().LastStates != 0x05) return false;
                messages->Refresh();
                ++step;
                return false;
            default:
                stillOpen = page->LearnWait()->isVisible();
                f->Command(QStringLiteral("module 14 complete 1"));
                return true;
            }
        });
        page->LearnCode(0);
        QVERIFY2(stillOpen,
                 qPrintable(QStringLiteral("step %1, %2").arg(step).arg(page->Status())));
        QCOMPARE(page->Status(), QString::fromUtf16(u"Обучение закончено"));
        QVERIFY(page->Inputs().CodeLearned);
    }

    // A module that does not take the request, or does not answer: "Команда обучения не
    // принята.", no dialog, nothing sent to the main unit.
    void learningRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("channel");
        QTest::newRow("code, wrong echo") << "wrong" << false;
        QTest::newRow("code, silent") << "silent" << false;
        QTest::newRow("channel 0, wrong echo") << "wrong" << true;
        QTest::newRow("channel 0, silent") << "silent" << true;
    }
    void learningRefused()
    {
        QFETCH(QString, mode);
        QFETCH(bool, channel);
        QVERIFY(ShowPage());
        if (channel) Click(page->SlaveGrid(), 3, 3);
        QCOMPARE(f->Command(QStringLiteral("module 14 learn ") + mode), QStringLiteral("ok"));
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
            if (channel)
                page->LearnChannel(0);
            else
                page->LearnCode(0);
        } catch (const EKorvan &e) {
            error = e.Text();
        }
        QCOMPARE(error, QString::fromUtf16(u"Команда обучения не принята."));
        QVERIFY(!shown);
        QCOMPARE(Count(2, 6), 0);
        QCOMPARE(page->Inputs().Channels[0][0].ChannelLearned, std::uint8_t(0));
    }

    // Channel learning: the channel is marked learned only from the module's bytes read again
    // after the dialog's OK; unused columns do nothing.
    void channelLearning()
    {
        QVERIFY(ShowPage());
        Click(page->SlaveGrid(), 4, 3); // input 4 is analog input 2
        QCOMPARE(AnalogText(1, 11), QStringLiteral("3"));
        bool checked = false;
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            checked = page->LearnWait()->windowTitle() == QString::fromUtf16(u"Обучить входу") &&
                      page->LearnWait()->ItemText() == QStringLiteral("3") &&
                      page->Status() == QString::fromUtf16(u"Обучение входу 3... 2 канала") &&
                      page->Inputs().Channels[1][2].ChannelLearned == 0;
            return true;
        });
        Click(page->AnalogGrid(), 4, 11);
        QTRY_COMPARE(page->Status(), QString::fromUtf16(u"Обучение закончено"));
        QVERIFY(checked);
        QCOMPARE(int(page->Inputs().Channels[1][2].ChannelLearned), 1);
        QCOMPARE(Count(Validator, 113, QStringLiteral("0a")), 1);
        QCOMPARE(Byte(83) & 0x04, 0x04);
        QVERIFY(page->AnalogGrid()->item(3, 11)->flags() & Qt::ItemIsEnabled);
        // Analog input 1 is not in use: its columns do nothing.
        Click(page->AnalogGrid(), 4, 2);
        QCoreApplication::processEvents();
        QCOMPARE(Count(Validator, 113), 1);
    }

    void channelLearningCancelled()
    {
        QVERIFY(ShowPage());
        Click(page->SlaveGrid(), 3, 3);
        QCOMPARE(f->Command(QStringLiteral("module 14 learn hold")), QStringLiteral("ok"));
        TWatcher watch([&] {
            if (!page->LearnWait() || !page->LearnWait()->isVisible()) return false;
            page->LearnWait()->CancelButton()->click();
            return true;
        });
        page->LearnChannel(4);
        QVERIFY(watch.Done());
        QCOMPARE(page->Status(), QString::fromUtf16(u"Обучение входу 5... 1 канала"));
        QCOMPARE(int(page->Inputs().Channels[0][4].ChannelLearned), 0);
        QCOMPARE(Count(Validator, 113, QStringLiteral("04")), 1);
        // Channel learning has no cancel request of its own.
        QCOMPARE(Count(Validator, 113, QStringLiteral("ff")), 0);
        QCOMPARE(Count(Validator, 112), 0);
    }
};

QTEST_MAIN(TstValidatorPage)
#include "tst_validatorpage.moc"
