// The main window's actions, menus, tool bar and docked tool windows.

#include "mainwindow.h"

#include <algorithm>

#include <set>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "actiontables.h"
#include "buslink/adapter.h"
#include "exceptionhandler.h"
#include "monitor/logger.h"
#include "monitor/ui/logform.h"
#include "shell/aux/aboutform.h"
#include "shell/aux/elementsform.h"
#include "shell/aux/indicatorform.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "toolicons.h"

namespace korvan {

namespace {

// Side in pixels of every tool bar button: SetButtonCaptions makes it the fixed size when captions
// are off and the minimum size when they are on.
constexpr int ToolButtonSize = 42;

// Turns the u"..." literals used for every caption in this file into a QString.
QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Each action is made through NewAction, which files it by object name so that Action(name) finds
// it later. CreateMenus and CreateToolBar look the actions up by those names, so this has to run
// before them. Every handler goes through Run, which drops the command while a device operation is
// busy or after shutdown, builds the pages first and runs the handler inside Guarded.
void TMainWindow::CreateActions()
{
    // The handler is copied into the connection's lambda, so a temporary lambda passed here stays
    // valid after this call returns.
    const auto bind = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
    };

    bind(NewAction(QStringLiteral("aConnect"), Text(u"Соединить")),
         [this] { ConnectAdapter(true); });
    bind(NewAction(QStringLiteral("aRead"), Text(u"Прочитать"), QStringLiteral("F5")),
         [this] { ReadAll(); });
    // Ctrl+S writes to the modules, or saves the file while one is edited.
    bind(NewAction(QStringLiteral("aWrite"), Text(u"Записать"), QStringLiteral("Ctrl+S")), [this] {
        // One shortcut, two commands: while a configuration file is open for editing there are no
        // modules to write to, so the file is saved instead.
        if (EditedFile())
            SaveEditedFile();
        else
            WriteAll();
    });
    bind(NewAction(QStringLiteral("aRefresh"), Text(u"Обновить")), [this] { Refresh(); });
    bind(NewAction(QStringLiteral("aUndoWrite"), Text(u"Отменить последнюю запись")),
         [this] { UndoLastWrite(); });
    bind(NewAction(QStringLiteral("aWriteHistory"), Text(u"История записей...")),
         [this] { ShowWriteHistory(); });
    bind(NewAction(QStringLiteral("aLoad"), Text(u"Открыть..."), QStringLiteral("Ctrl+O")),
         [this] { LoadFileCommand(); });
    // Ctrl+S belongs to writing to the modules; saving a file keeps no shortcut of its own.
    bind(NewAction(QStringLiteral("aSave"), Text(u"Сохранить...")), [this] { SaveFileCommand(); });
    bind(NewAction(QStringLiteral("aCompare"), Text(u"Сравнить с файлом...")),
         [this] { CompareFileCommand(); });
    // A configuration file edited without the car (Ctrl+S, "aWrite", saves it meanwhile).
    bind(NewAction(QStringLiteral("aNewConfig"), Text(u"Новая конфигурация...")),
         [this] { NewConfigurationCommand(); });
    bind(NewAction(QStringLiteral("aOpenEdit"), Text(u"Открыть для правки...")),
         [this] { OpenForEditingCommand(); });
    bind(NewAction(QStringLiteral("aSaveFile"), Text(u"Сохранить")), [this] { SaveEditedFile(); });
    bind(NewAction(QStringLiteral("aSaveFileAs"), Text(u"Сохранить как...")),
         [this] { SaveAsCommand(); });
    bind(NewAction(QStringLiteral("aWriteToSystem"), Text(u"Записать в систему...")),
         [this] { WriteFileToSystem(); });
    bind(NewAction(QStringLiteral("aReadFromSystem"), Text(u"Читать из системы")),
         [this] { ReadFromSystem(); });
    // This action gets no handler of its own; CreateToolBar hangs the defaults menu on it and
    // makes its button open that menu on any press.
    NewAction(QStringLiteral("aDefault"), Text(u"Очистить"));
    bind(NewAction(QStringLiteral("aPrev"), Text(u"Назад"), QStringLiteral("Alt+Left")),
         [this] { GoBack(); });
    bind(NewAction(QStringLiteral("aNext"), Text(u"Вперед"), QStringLiteral("Alt+Right")),
         [this] { GoForward(); });

    // One action per catalogue row, named by the row's name. Its tooltip is "<group>: <caption>",
    // for example "Group: Caption". Every page action is also kept in pageActions_.
    for (const TPageActionRow &row : PageActionRows()) {
        const QString name = QLatin1String(row.Name);
        // A row without a shortcut passes an empty string, and NewAction then sets no shortcut.
        QAction *action = NewAction(name, Text(row.Caption),
                                    row.Shortcut ? QLatin1String(row.Shortcut) : QString());
        action->setToolTip(Text(row.Group) + QStringLiteral(": ") + Text(row.Caption));
        pageActions_.append(action);
        // The action for the aMainSensors page is looked up when the user triggers this one, not
        // now, so it may be created later in this loop.
        if (name == QLatin1String("aShockProperties")) {
            // The sensors' levels are part of the main unit's sensor page.
            bind(action, [this] { ShowPage(Action(QStringLiteral("aMainSensors")), true, -1); });
        } else {
            // A page chosen from a menu goes into the history; a tag of -1 means no category of
            // the page is picked.
            bind(action, [this, action] { ShowPage(action, true, -1); });
        }
    }

    // Makes a checkable action that shows or hides a widget. The target is a callable so that the
    // dock is looked up when the action fires, since the docks are made later by CreateDockForms.
    // A null widget is skipped, and UpdateIdleActions then sets the checked state back from what
    // is really visible.
    const auto toggle = [this](const QString &name, const char16_t *caption, auto target) {
        QAction *action = NewAction(name, Text(caption));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, target](bool on) {
            if (QWidget *widget = target()) widget->setVisible(on);
            UpdateIdleActions();
        });
    };
    toggle(QStringLiteral("aShowLog"), u"Показать журнал",
           [this] { return DockForm(TDockForm::Log); });
    toggle(QStringLiteral("aShowElements"), u"Показать Модули",
           [this] { return DockForm(TDockForm::Elements); });
    toggle(QStringLiteral("aShowIndicator"), u"Показать индикатор",
           [this] { return DockForm(TDockForm::Indicator); });
    toggle(QStringLiteral("aShowToolBar"), u"Показать панель кнопок",
           [this]() -> QWidget * { return toolBar_; });

    bind(NewAction(QStringLiteral("aShowFunc"), Text(u"Настройки")), [this] { ShowSettings(); });
    bind(NewAction(QStringLiteral("aTest"), Text(u"Окно команд"), QStringLiteral("F10")),
         [this] { ShowCommands(); });
    // The firmware upload and the update check come with their own windows.
    bind(NewAction(QStringLiteral("aFirmware"), Text(u"Запись ПО")), [this] { FirmwareCommand(); });
    bind(NewAction(QStringLiteral("aCheckUpdate"), Text(u"Проверить наличие обновлений...")),
         [this] { CheckUpdateCommand(); });

    // The number is passed to MainUnitCommand, which sends it as the single data byte of the
    // main-unit command. Nothing is sent unless the main module is present and grants access.
    bind(NewAction(QStringLiteral("aMeasureTaho"), Text(u"Измерить обороты")),
         [this] { MainUnitCommand(0); });
    bind(NewAction(QStringLiteral("aMeasureSpeed"), Text(u"Измерить скорость")),
         [this] { MainUnitCommand(1); });
    bind(NewAction(QStringLiteral("aLearnWL"), Text(u"Обучить")), [this] { MainUnitCommand(2); });
    // RestartSystem asks the user before anything is sent, and sends only while the main module is
    // present and grants access.
    bind(NewAction(QStringLiteral("ResetSystem"), Text(u"Перезапуск")),
         [this] { RestartSystem(); });

    bind(NewAction(QStringLiteral("aHelp"), Text(u"Справка"), QStringLiteral("F1")),
         [this] { ShowHelp(); });
    // The About box is modal and runs inside Run, so it is refused while a device operation is
    // busy.
    bind(NewAction(QStringLiteral("aAbout"), Text(u"О программе")), [this] {
        TAboutForm about(this);
        about.exec();
    });
    // Exit bypasses Run, so it reaches close() even during a device operation; closeEvent then
    // refuses to close while busy.
    connect(NewAction(QStringLiteral("aExit"), Text(u"Выход")), &QAction::triggered, this,
            &QWidget::close);
}

// Must run after both the page host has built its page list and CreateMenus has made pageMenu_,
// because the extra submenu hangs from that menu.
void TMainWindow::CreatePageActions()
{
    // A page registered outside the program's catalogue gets an action of its own, captioned
    // with the page's title: such pages are built at once.
    const QStringList names = central_->PageNames();
    // Action returns nullptr for an unknown name, so any page without an "a"+name action makes
    // this false. When every page has its action, there is nothing to add.
    if (std::all_of(names.begin(), names.end(),
                    [this](const QString &name) { return Action(QLatin1Char('a') + name); }))
        return;
    QMenu *others = nullptr;
    for (TKVFrame *page : central_->Pages()) {
        const QString name = QLatin1Char('a') + page->objectName();
        if (Action(name)) continue;
        const QString caption =
            page->windowTitle().isEmpty() ? page->objectName() : page->windowTitle();
        QAction *action = NewAction(name, caption);
        pageActions_.append(action);
        // The connection is made the same way as the bind helper in CreateActions: through Run, so
        // it waits while the window is busy.
        connect(action, &QAction::triggered, this,
                [this, action] { Run([this, action] { ShowPage(action, true, -1); }); });
        // The submenu is created only for the first page that needs it, so no empty "other pages"
        // submenu ever appears.
        if (!others) others = pageMenu_->addMenu(Text(u"Другие страницы"));
        others->addAction(action);
    }
}

// Builds the menus from actions made earlier: the page actions from CreateActions and the device
// actions from CreateDeviceActions, which the constructor calls first. In the page menu,
// consecutive catalogue rows with the same group share a submenu.
void TMainWindow::CreateMenus()
{
    // The page menu: one submenu per module.
    pageMenu_ = new QMenu(Text(u"Показать"), this);
    pageMenu_->setObjectName(QStringLiteral("PageMenu"));
    QMenu *group = nullptr;
    QString groupName;
    for (const TPageActionRow &row : PageActionRows()) {
        // A new submenu starts whenever the group text differs from the previous row's. A group
        // that comes back after another group therefore gets a second submenu of the same name.
        if (!group || groupName != Text(row.Group)) {
            groupName = Text(row.Group);
            group = pageMenu_->addMenu(groupName);
        }
        group->addAction(Action(QLatin1String(row.Name)));
    }

    writeMenu_ = new QMenu(Text(u"Записать"), this);
    writeMenu_->setObjectName(QStringLiteral("WriteMenu"));
    defaultsMenu_ = new QMenu(Text(u"Очистить"), this);
    defaultsMenu_->setObjectName(QStringLiteral("DefaultsMenu"));
    // Write actions are recognised by a name containing "aWrite" and defaults actions by the
    // "aDef" prefix; read actions go into neither menu.
    for (QAction *action : deviceActions_) {
        if (IsWriteAction(action))
            writeMenu_->addAction(action);
        else if (action->objectName().startsWith(QLatin1String("aDef")))
            defaultsMenu_->addAction(action);
    }
    // Before a menu of device actions opens, ask each of its modules once.
    for (QMenu *menu : {writeMenu_, defaultsMenu_}) {
        // Refreshes the enabled state of the listed modules' actions just before the menu appears.
        // This is skipped during a device operation, which owns the bus.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (busyDepth_ > 0) return;
            std::set<int> asked;
            for (QAction *action : menu->actions()) {
                const int address = TagAddress(ActionTag(action));
                // A module with several actions in the menu is asked only once; the set keeps the
                // addresses already done.
                if (asked.insert(address).second)
                    Guarded(this, [&] { RefreshDeviceActions(address); });
            }
        });
    }

    QMenu *file = menuBar()->addMenu(Text(u"Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    for (const char *name : {"aNewConfig", "aOpenEdit", "aSaveFile", "aSaveFileAs"})
        file->addAction(Action(QLatin1String(name)));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("aWriteToSystem")));
    file->addAction(Action(QStringLiteral("aReadFromSystem")));
    // Enabled and checked states can have drifted since the last idle step, so they are set anew
    // before the menu opens.
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateIdleActions(); });

    QMenu *data = menuBar()->addMenu(Text(u"Данные"));
    data->setObjectName(QStringLiteral("DataMenu"));
    data->addMenu(pageMenu_);
    data->addMenu(writeMenu_);
    data->addAction(Action(QStringLiteral("aUndoWrite")));
    data->addAction(Action(QStringLiteral("aWriteHistory")));
    data->addAction(Action(QStringLiteral("aRefresh")));
    data->addMenu(defaultsMenu_);
    data->addSeparator();
    data->addAction(Action(QStringLiteral("aLoad")));
    data->addAction(Action(QStringLiteral("aSave")));
    data->addAction(Action(QStringLiteral("aCompare")));
    data->addSeparator();
    data->addAction(Action(QStringLiteral("aExit")));

    QMenu *adapter = menuBar()->addMenu(Text(u"Адаптер"));
    adapter->setObjectName(QStringLiteral("AdapterMenu"));
    adapter->addAction(Action(QStringLiteral("aConnect")));
    adapter->addSeparator();
    adapter->addAction(Action(QStringLiteral("aFirmware")));

    QMenu *tools = menuBar()->addMenu(Text(u"Инструменты"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    for (const char *name : {"aShowElements", "aShowIndicator", "aShowLog", "aShowToolBar"})
        tools->addAction(Action(QLatin1String(name)));
    tools->addSeparator();
    tools->addAction(Action(QStringLiteral("aTest")));
    tools->addAction(Action(QStringLiteral("aShowFunc")));
    // The tool window toggles in this menu show their checked state from the docks' visibility as
    // it is now.
    connect(tools, &QMenu::aboutToShow, this, [this] { UpdateIdleActions(); });

    QMenu *help = menuBar()->addMenu(Text(u"Справка"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(Action(QStringLiteral("aHelp")));
    help->addAction(Action(QStringLiteral("aCheckUpdate")));
    help->addAction(Action(QStringLiteral("aAbout")));
}

// Needs pageMenu_, writeMenu_ and defaultsMenu_ from CreateMenus and the named actions from
// CreateActions.
void TMainWindow::CreateToolBar()
{
    toolBar_ = new QToolBar(Text(u"Панель кнопок"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    const auto button = [this](const QString &name, const QString &caption, const QIcon &icon) {
        auto *b = new QToolButton(toolBar_);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(caption);
        b->setIcon(icon);
        toolBar_->addWidget(b);
        return b;
    };

    pageButton_ = button(QStringLiteral("tbShow"), Text(u"Показать"),
                         ToolIcon(TToolPicture::Pages));
    // InstantPopup: any press on the page button opens the page menu; the button has no command of
    // its own.
    pageButton_->setMenu(pageMenu_);
    pageButton_->setPopupMode(QToolButton::InstantPopup);

    QAction *refresh = Action(QStringLiteral("aRefresh"));
    refresh->setIcon(ToolIcon(TToolPicture::Read));
    toolBar_->addAction(refresh);

    writeButton_ = button(QStringLiteral("tbWrite"), Text(u"Записать"),
                          ToolIcon(TToolPicture::Write));
    writeButton_->setMenu(writeMenu_);
    // MenuButtonPopup splits the button in two: its body writes everything, and its arrow opens
    // the per-module write menu.
    writeButton_->setPopupMode(QToolButton::MenuButtonPopup);
    // The body's click goes through Run like every other command, so it is refused while busy.
    connect(writeButton_, &QToolButton::clicked, this, [this] { Run([this] { WriteAll(); }); });

    QAction *defaults = Action(QStringLiteral("aDefault"));
    defaults->setIcon(ToolIcon(TToolPicture::Defaults));
    defaults->setMenu(defaultsMenu_);
    toolBar_->addAction(defaults);
    // Qt creates the button for an added action; that button is fetched to make a press open the
    // defaults menu, since the action itself has no handler.
    if (auto *b = qobject_cast<QToolButton *>(toolBar_->widgetForAction(defaults)))
        b->setPopupMode(QToolButton::InstantPopup);

    QAction *prev = Action(QStringLiteral("aPrev"));
    prev->setIcon(ToolIcon(TToolPicture::Back));
    toolBar_->addAction(prev);
    QAction *next = Action(QStringLiteral("aNext"));
    next->setIcon(ToolIcon(TToolPicture::Forward));
    toolBar_->addAction(next);
    QAction *settings = Action(QStringLiteral("aShowFunc"));
    settings->setIcon(ToolIcon(TToolPicture::Settings));
    toolBar_->addAction(settings);

    // The captions switch lives only in the tool bar's context menu, which is built anew each time
    // it is asked for.
    captionsAction_ = new QAction(Text(u"Подписи к кнопкам"), this);
    captionsAction_->setObjectName(QStringLiteral("aButtonCaptions"));
    captionsAction_->setCheckable(true);
    connect(captionsAction_, &QAction::toggled, this, &TMainWindow::SetButtonCaptions);
    toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolBar_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(captionsAction_);
        menu.exec(toolBar_->mapToGlobal(pos));
    });
    // The bar starts with icons only. captionsAction_ is still unchecked at this point, so
    // SetButtonCaptions does not toggle it.
    SetButtonCaptions(false);
}

// Setting the checkbox emits toggled, which calls this method again with the same value. In that
// inner call the states already match, so the calls do not loop.
void TMainWindow::SetButtonCaptions(bool on)
{
    if (captionsAction_ && captionsAction_->isChecked() != on) captionsAction_->setChecked(on);
    toolBar_->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (QToolButton *b : toolBar_->findChildren<QToolButton *>()) {
        // Only direct tool buttons of the bar are restyled. Nested buttons and Qt's own extension
        // button ("qt_toolbar_ext_button") are left as they are.
        if (b->parentWidget() != toolBar_ ||
            b->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        b->setToolButtonStyle(toolBar_->toolButtonStyle());
        // With captions a button is at least 42×42 but may widen for its text; without captions it
        // is exactly 42×42.
        if (on) {
            b->setMinimumSize(ToolButtonSize, ToolButtonSize);
            b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            b->setFixedSize(ToolButtonSize, ToolButtonSize);
        }
    }
}

bool TMainWindow::ButtonCaptions() const
{
    // The answer comes from the bar's style, not from captionsAction_, so it holds even when
    // SetButtonCaptions was called directly.
    return toolBar_->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

// Every dock is first placed in the left area and filed in docks_ by kind, which is where DockForm
// looks it up. Each dock's visibility changes update the checked state of its toggle action.
void TMainWindow::CreateDockForms()
{
    const auto place = [this](TDockForm form, QDockWidget *widget) {
        widget->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                Qt::BottomDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, widget);
        connect(widget, &QDockWidget::visibilityChanged, this, [this] { UpdateIdleActions(); });
        docks_[form] = widget;
    };

    // The modules form is given the named actions in actions_ map order. The constructor calls
    // CreatePageActions after this, so actions made there are not in this list.
    QList<QAction *> actions;
    for (const auto &[name, action] : actions_)
        actions.append(action);
    auto *elements = new TElementsForm(actions, this);
    elements->SetCategoryColors(ToQColor(options_.ModuleNameColor),
                                ToQColor(options_.ModuleNameGrColor));
    place(TDockForm::Elements, elements);
    elementsForm_ = elements;

    // The full log window needs an adapter whose logger is a TLogger. The static_cast on the next
    // line relies on this dynamic_cast check.
    if (adapter_ && dynamic_cast<TLogger *>(adapter_->Logger())) {
        auto *log = new TLogForm(*static_cast<TLogger *>(adapter_->Logger()), adapter_.get(), this);
        log->SetHeaderColor(ToQColor(options_.LogHeaderColor));
        // Source colours are set for addresses 1 up to ColorCount - 1; colour index 0 is not given
        // to the log here.
        for (int address = 1; address < TOptionsData::ColorCount; ++address)
            log->SetSourceColor(address, ToQColor(options_.Color(address)));
        place(TDockForm::Log, log);
        logForm_ = log;
    } else {
        // Without a working bus there is no log to show.
        auto *log = new QDockWidget(Text(u"Журнал"), this);
        log->setObjectName(QStringLiteral("LogForm"));
        log->setWidget(new QWidget);
        place(TDockForm::Log, log);
    }

    auto *indicator = new TIndicatorForm(this);
    place(TDockForm::Indicator, indicator);
    indicatorForm_ = indicator;
}

} // namespace korvan
