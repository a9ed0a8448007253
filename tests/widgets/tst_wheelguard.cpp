// The wheel over a slider, combo box or spin box without keyboard focus scrolls the page and
// leaves the value alone; with focus it changes the value.
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "widgets/wheelguard.h"

using namespace korvan;

namespace {

// Reduces each kind of widget to one int for before-and-after comparison: a combo box gives its
// current index, and any other kind gives -1.
int ValueOf(QWidget *w)
{
    if (auto *slider = qobject_cast<QSlider *>(w)) return slider->value();
    if (auto *combo = qobject_cast<QComboBox *>(w)) return combo->currentIndex();
    if (auto *spin = qobject_cast<QSpinBox *>(w)) return spin->value();
    return -1;
}

void Wheel(QWidget *w, int notches)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    // Each notch is 120 angle units and a negative y means scrolling down, so 2 notches send -240
    // from the widget's centre.
    QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously and passes through application event filters such as the
    // guard, so the effect can be checked right after.
    QApplication::sendEvent(w, &event);
}

} // namespace

class TstWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void wheelScrollsUnlessFocused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slider") << QStringLiteral("slider");
        QTest::newRow("combo box") << QStringLiteral("combo");
        QTest::newRow("spin box") << QStringLiteral("spin");
    }
    void wheelScrollsUnlessFocused()
    {
        QFETCH(QString, kind);
        TWheelGuard guard;
        // Installed on the application so it sees wheel events for every widget; it is removed at
        // the end because the guard lives in this stack frame.
        qApp->installEventFilter(&guard);
        QScrollArea area;
        area.resize(300, 200);
        auto *inner = new QWidget;
        auto *layout = new QVBoxLayout(inner);
        auto *other = new QSpinBox;
        layout->addWidget(other);
        QWidget *target = nullptr;
        if (kind == QLatin1String("slider")) {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            target = slider;
        } else if (kind == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            combo->setCurrentIndex(1);
            target = combo;
        } else {
            auto *spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(50);
            target = spin;
        }
        layout->addWidget(target);
        // The 2000-pixel spacing makes the content taller than the 200-pixel area, so the vertical
        // scroll bar has room to move.
        layout->addSpacing(2000);
        area.setWidget(inner);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.activateWindow();
        // Focus goes to a different spin box so that the target has none during the first wheel.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // A wheel does not focus the widget on its way.
        QVERIFY(target->focusPolicy() != Qt::WheelFocus);

        const int value = ValueOf(target);
        QScrollBar *bar = area.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        Wheel(target, 2);
        QCOMPARE(ValueOf(target), value);
        // Without focus, the value must be unchanged and the page must have scrolled down instead.
        QVERIFY(bar->value() > 0);

        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        const int scrolled = bar->value();
        Wheel(target, 1);
        QVERIFY(ValueOf(target) != value);
        // With focus, the value changes and the scroll position stays where the first wheel left
        // it.
        QCOMPARE(bar->value(), scrolled);
        qApp->removeEventFilter(&guard);
    }
};

QTEST_MAIN(TstWheelGuard)
#include "tst_wheelguard.moc"
