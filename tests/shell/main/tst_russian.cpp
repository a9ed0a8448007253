// The program speaks Russian: Qt's own dialogs, buttons and context menus in Russian from
// Qt's translations, and numbers with the decimal comma.

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "catalogue/timecode.h"
#include "shell/main/filedialogs.h"
#include "shell/main/russian.h"

using namespace korvan;

namespace {

// Letters, digits and punctuation of a Russian text: no Latin letter.
bool IsRussian(const QString &text)
{
    QString plain = text;
    // Mnemonic markers are removed first, so a label written with an ampersand before a letter is
    // judged by its letters alone.
    plain.remove(QLatin1Char('&'));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    // Both conditions must hold, so an empty or punctuation-only text fails as well as any text
    // with a Latin letter.
    return !plain.contains(latin) && plain.contains(cyrillic);
}

} // namespace

class TstRussian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If this fails in initTestCase, no other test runs, because every check below expects the
        // Russian texts to be loaded.
        QVERIFY2(UseRussian(), "Qt's translations (qt6-translations-l10n) are not installed");
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("OK") << int(QMessageBox::Ok);
        QTest::newRow("Close") << int(QMessageBox::Close);
    }
    void standardButtons()
    {
        QFETCH(int, button);
        // One int serves both classes because QMessageBox and QDialogButtonBox give their standard
        // buttons the same values.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Korvan"), QStringLiteral("?"),
                        QMessageBox::StandardButtons(button));
        QAbstractButton *shown = box.button(QMessageBox::StandardButton(button));
        QVERIFY(shown);
        QVERIFY2(IsRussian(shown->text()), qPrintable(shown->text()));

        QDialogButtonBox bar{QDialogButtonBox::StandardButtons(button)};
        QPushButton *barButton = bar.button(QDialogButtonBox::StandardButton(button));
        QVERIFY(barButton);
        QVERIFY2(IsRussian(barButton->text()), qPrintable(barButton->text()));
    }

    // The file dialogs the program opens (Qt's own, as under a desktop without a portal).
    void fileDialog()
    {
        QFileDialog dialog(nullptr, QString::fromUtf16(u"Открыть файл настроек"));
        // Qt's own widget dialog is forced, so the labels can be found by their object names; a
        // native dialog has no such children.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int checked = 0;
        // These are the object names of the folder, file name and file type labels in Qt's widget
        // file dialog.
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label, name);
            QVERIFY2(IsRussian(label->text()), qPrintable(label->text()));
            ++checked;
        }
        // This confirms the loop reached all three labels.
        QCOMPARE(checked, 3);
        const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
        QVERIFY(!buttons.isEmpty());
        for (QPushButton *b : buttons) {
            // Hidden buttons and buttons without text are skipped, because they show no words to
            // check.
            if (b->isVisible() && !b->text().isEmpty())
                QVERIFY2(IsRussian(b->text()), qPrintable(b->text()));
        }
    }

    // The program's own file dialogs speak Russian under an English system and default locale:
    // their locale, the folder list's types, sizes and dates.
    void programFileDialogs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("open") << int(TFileRequest::Open);
        QTest::newRow("save") << int(TFileRequest::Save);
    }
    void programFileDialogs()
    {
        QFETCH(int, mode);
        // With a non-Russian system locale, Russian texts can only come from the program's own
        // dialog setup.
        QVERIFY(QLocale::system().language() != QLocale::Russian);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        // The default locale is English during this test, so the dialog's Russian locale must be
        // set by NewFileDialog itself; the guard puts the Russian default back for the later
        // tests, such as decimalComma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(russian); });

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QFile file(folder.filePath(QStringLiteral("a.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2000 bytes gives the size traced at the size check: 2000 / 1024 = 1.953, shown with two
        // decimals.
        QCOMPARE(file.write(QByteArray(2000, 'x')), 2000);
        file.close();
        // Stamped after the write is flushed.
        const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7));
        // The file is opened again only to set its time, because setFileTime works on an open
        // file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();

        const std::unique_ptr<QFileDialog> dialog = NewFileDialog(
            nullptr, {.Caption = QString::fromUtf16(u"Открыть файл настроек"),
                      .Folder = folder.path(),
                      .Filter = QString::fromUtf16(u"Файлы настроек (*.ini);;Все файлы (*.*)"),
                      .Mode = TFileRequest::TMode(mode)});
        // This holds even though the default locale is English here.
        QCOMPARE(dialog->locale(), russian);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // The detail view shows the size, type and date columns checked below.
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        // Returns the row of the entry whose first column equals name under the view's root, or -1
        // when it is not listed yet.
        const auto row = [&](const QString &name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == name) return r;
            return -1;
        };
        // The listing fills in after the dialog is shown, so this retries until both the folder
        // and the file appear.
        QTRY_VERIFY(row(QStringLiteral("sub")) >= 0 && row(QStringLiteral("a.ini")) >= 0);
        const auto text = [&](const QString &name, int column) {
            return model->index(row(name), column, view->rootIndex()).data().toString();
        };
        QCOMPARE(text(QStringLiteral("sub"), 2), QString::fromUtf16(u"Папка"));
        QCOMPARE(text(QStringLiteral("a.ini"), 2), QString::fromUtf16(u"Файл ini"));
        // 2000 / 1024 = 1.953, rounded to two decimals and written with the comma: "1,95".
        QCOMPARE(text(QStringLiteral("a.ini"), 1), QString::fromUtf16(u"1,95 КБ"));
        // The date is compared both with the Russian short format and with the literal
        // day.month.year form it should yield.
        QCOMPARE(text(QStringLiteral("a.ini"), 3), russian.toString(stamp, QLocale::ShortFormat));
        QCOMPARE(text(QStringLiteral("a.ini"), 3), QStringLiteral("05.03.2024 14:07"));
        // Every column title of the listing must be Russian as well.
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(IsRussian(title), qPrintable(title));
        }
    }

    void contextMenu()
    {
        QLineEdit edit(QStringLiteral("1234"));
        // The caller owns the menu from createStandardContextMenu, so unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        int texts = 0;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) continue;
            QString text = action->text();
            // Only the text before a tab is kept, since a shortcut after the tab is written with
            // Latin letters.
            text = text.left(text.indexOf(QLatin1Char('\t')) < 0 ? text.size()
                                                                 : text.indexOf(QLatin1Char('\t')));
            QVERIFY2(IsRussian(text), qPrintable(text));
            ++texts;
        }
        // At least five texts must be found, so a nearly empty menu cannot pass.
        QVERIFY(texts >= 5);
    }

    // Numbers the program formats use the decimal comma, like the fixed texts beside them
    // ("0,8 секунды").
    void decimalComma()
    {
        // The default locale is checked here, not the system one.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(TimeCodeText(200), QStringLiteral("55,00 c"));
        QCOMPARE(LocalFixed("%4.2f", 0.5), QStringLiteral("0,50"));
    }
};

QTEST_MAIN(TstRussian)
#include "tst_russian.moc"
