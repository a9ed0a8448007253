/*
 * Creates one tool button per entry of Buttons, then builds the rest of the page from
 * MainLearnTable. Each button starts disabled, at a fixed 220-pixel width, with its own caption.
 * AttachActions later gives each button the top-level window's action of the same name as its
 * default action. It runs after creation and again on every activation. From then on, Qt's
 * default-action link makes the button follow that action's text and enabled state.
 */
#include "mainlearn.h"

#include <QAction>
#include <QToolButton>

#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

struct TLearnButton
{
    const char *Name;
    const char *Action;
    const char16_t *Caption; // until the action is found
};

const TLearnButton Buttons[] = {
    {"btnMeasureTaho", "aMeasureTaho", u"Измерить обороты"},
    {"btnMeasureSpeed", "aMeasureSpeed", u"Измерить скорость"},
    {"btnLearnWL", "aLearnWL", u"Обучить"},
    {"btnResetSystem", "ResetSystem", u"Перезапуск"},
};

} // namespace

TMainLearn::TMainLearn(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    for (const TLearnButton &b : Buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(b.Name));
        // Button() looks buttons up by this property, so callers can find one by action name
        // rather than by object name.
        button->setProperty("actionName", QLatin1String(b.Action));
        button->setText(QString::fromUtf16(b.Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedWidth(220);
        button->setEnabled(false);
    }
    TPageBuilder(*this, handlers_).Build(MainLearnTable());
}

QToolButton *TMainLearn::Button(const QString &actionName) const
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->property("actionName").toString() == actionName) return button;
    }
    return nullptr;
}

void TMainLearn::AfterCreate()
{
    TKVFrame::AfterCreate();
    AttachActions();
}

void TMainLearn::Activate()
{
    // Runs on each activation because an action missing at creation may exist by now.
    AttachActions();
    TKVFrame::Activate();
}

void TMainLearn::AttachActions()
{
    QWidget *top = window();
    for (const TLearnButton &b : Buttons) {
        auto *button = findChild<QToolButton *>(QLatin1String(b.Name));
        // Buttons that already have an action are skipped, so repeated activations never re-attach
        // one.
        if (!button || button->defaultAction()) continue;
        if (auto *action = top->findChild<QAction *>(QLatin1String(b.Action)))
            button->setDefaultAction(action);
    }
}

} // namespace korvan
