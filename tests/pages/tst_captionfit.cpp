// Every page of the program as the window shows it at 1366 x 768, with every bound control
// marked as differing from its default (bold) and changed but not written (italic): no caption
// or label is cut.

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/iboundcontrol.h"
#include "pagesfixture.h"
#include "widgets/categorypanels.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// The widget's name and its page, for the failure message.
QString Where(const QWidget *widget, const QString &page, const QString &text)
{
    return QStringLiteral("%1: %2 \"%3\"").arg(page, widget->objectName(), text);
}

// Marks the control as its page does for a value that differs from the default and is not
// written yet.
void MarkChanged(IBoundControl &control)
{
    if (auto *box = dynamic_cast<TKVCheckBox *>(&control)) SetBold(box, true);
    if (auto *group = dynamic_cast<TKVRadioGroup *>(&control)) {
        if (group->ButtonCount() > 0) group->SetItemIndex(0);
        group->SetDefaultValue(group->ItemIndex() + 1);
    }
    if (auto *bar = dynamic_cast<TKVTrackBar *>(&control); bar && bar->ValueLabel())
        SetBold(bar->ValueLabel(), true);
    if (auto *memo = dynamic_cast<TKVLabeledMemo *>(&control); memo && memo->ExtLabel())
        SetBold(memo->ExtLabel(), true);
    ShowUnwritten(control, true);
}

// The text as drawn in `width` pixels: cut with an ellipsis when it does not fit (measured
// exactly, not rounded to whole pixels).
bool Fits(const QFont &font, const QString &text, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width) == text;
}

QString PlainText(QString text)
{
    // A mnemonic's ampersand is not drawn; "&&" draws one.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

} // namespace

class TstCaptionFit : public QObject
{
    Q_OBJECT

private slots:
    void captionsFitInBold_data()
    {
        QTest::addColumn<QString>("page");
        for (const TPageRegistry::TPageInfo &info : TPageRegistry::Catalogue())
            QTest::newRow(info.ComponentName) << QString::fromLatin1(info.ComponentName);
    }
    void captionsFitInBold()
    {
        QFETCH(QString, page);
        TPagesFixture f;
        // The room the window leaves its pages at 1366 x 768 with the modules list and the
        // indicators docked beside them and the log below.
        f.Window.resize(1366, 768);
        f.Host->resize(930, 450);
        TKVFrame *frame = f.Show(page);
        if (!frame) QSKIP("no class registered for the page");
        for (auto *panels : frame->findChildren<TCategoryPanels *>())
            panels->ExpandAll();
        int marked = 0;
        for (QObject *object : frame->findChildren<QObject *>()) {
            if (auto *control = dynamic_cast<IBoundControl *>(object)) {
                MarkChanged(*control);
                ++marked;
            }
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        int checked = 0;
        for (QLabel *label : frame->findChildren<QLabel *>()) {
            const QString text = PlainText(label->text());
            if (!label->isVisible() || text.isEmpty() || label->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(text))
                continue;
            ++checked;
            if (label->wordWrap()) {
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(Where(label, page, text)));
                continue;
            }
            QVERIFY2(Fits(label->font(), text, label->contentsRect().width()),
                     qPrintable(Where(label, page, text) +
                                QStringLiteral(" in %1").arg(label->contentsRect().width())));
        }
        for (QAbstractButton *button : frame->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->text().isEmpty()) continue;
            ++checked;
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(Where(button, page, button->text()) +
                                QStringLiteral(" %1 > %2")
                                    .arg(button->sizeHint().width())
                                    .arg(button->width())));
        }
        for (TKVRadioGroup *group : frame->findChildren<TKVRadioGroup *>()) {
            if (!group->isVisible() || group->Caption().isEmpty()) continue;
            ++checked;
            QVERIFY(group->CaptionFont().bold() && group->CaptionFont().italic());
            QVERIFY2(Fits(group->CaptionFont(), group->Caption(), group->CaptionRect().width()),
                     qPrintable(Where(group, page, group->Caption()) +
                                QStringLiteral(" in %1").arg(group->CaptionRect().width())));
        }
        // The learning page is a grid without bound controls.
        if (marked > 0) QVERIFY(checked > 0);
    }

    // A radio group alone in a narrow column: wherever its caption sits and whatever room the
    // page gives it, the marked caption is whole.
    void radioGroupCaption_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("itemsLeft");
        QTest::newRow("left, own width") << int(lpLeft) << 0;
        QTest::newRow("left, given too little") << int(lpLeft) << 30;
        QTest::newRow("right") << int(lpRight) << 0;
        QTest::newRow("above") << int(lpAbove) << 0;
        QTest::newRow("below") << int(lpBelow) << 0;
    }
    void radioGroupCaption()
    {
        QFETCH(int, position);
        QFETCH(int, itemsLeft);
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        auto *group = new TKVRadioGroup;
        layout->addWidget(group);
        group->SetCaption(QString::fromUtf16(u"Число цифр номера телефона"));
        group->SetItems({QStringLiteral("11"), QStringLiteral("12")});
        group->SetLabelPosition(TLabelPosition(position));
        group->SetItemsLeft(itemsLeft);
        group->SetItemIndex(0);
        group->SetDefaultValue(1);
        group->SetUnwritten(true);
        column.resize(60, 200);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QVERIFY(group->CaptionFont().bold() && group->CaptionFont().italic());
        QTRY_VERIFY2(Fits(group->CaptionFont(), group->Caption(), group->CaptionRect().width()),
                     qPrintable(QString::number(group->CaptionRect().width())));
        QVERIFY(group->rect().contains(group->CaptionRect()));
    }
};

QTEST_MAIN(TstCaptionFit)
#include "tst_captionfit.moc"
