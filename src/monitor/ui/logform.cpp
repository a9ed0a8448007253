/*
 * A dockable log window: a table view over the logger's visible records, with tool buttons and a
 * context menu that share the same checkable actions. The filter switches come from LogSwitches,
 * and each one turns its whole set of filters on or off in one logger update batch. The logger's
 * notifications drive the view: OnChange rebuilds it at once, while OnAdd only schedules a
 * throttled repaint of the new rows. Switch states and panel visibility are restored from and
 * saved to QSettings, the log is saved to a file in the chosen folder, and a floating window snaps
 * to the main window's edges.
 */
#include "logform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>

#include "buslink/adapter.h"
#include "floatsnap.h"
#include "logfolder.h"
#include "logmodel.h"
#include "logswitches.h"
#include "logview.h"
#include "monitor/logger.h"
#include "widgets/drawnicon.h"

namespace korvan {

namespace {

constexpr QSize ButtonSize(31, 33);
constexpr QSize ImageSize(24, 24);
constexpr int ButtonsPerRow = 3;

// The stored values in the order they are restored, with the action each belongs to.
struct TStoredSwitch
{
    const char *Key;
    const char *Action;
};
// Restore order matters: each restored switch is triggered, so its filters are set in this order.
// The keys equal the action names except for the GSM switch, whose key is aGSM and whose action is
// AGsm.
constexpr TStoredSwitch storedSwitches[] = {
    {"aMW", "aMW"},
    {"aShock", "aShock"},
    {"aTilt", "aTilt"},
    {"aMW2", "aMW2"},
    {"aSystem", "aSystem"},
    {"aSlave", "aSlave"},
    {"aGSM", "AGsm"},
    {"aSysOuts", "aSysOuts"},
    {"aSysIn", "aSysIn"},
    {"aExceptions", "aExceptions"},
    {"aInverceFilter", "aInverceFilter"},
    {"aTXRcvFailed", "aTXRcvFailed"},
    {"aShowLastMessage", "aShowLastMessage"},
};
const QLatin1String panelKey("LogPanelVisible");

// A stored Boolean: true/false in any case or 1/0; anything else reads as the default.
bool ReadFlag(const QSettings &settings, const QString &key, bool def)
{
    const QVariant value = settings.value(key);
    // A missing key gives the default and a Bool value is taken as it is. A string, as an INI file
    // stores it, is parsed: "TRUE" and " 1 " read true, while "yes" reads as the default.
    if (!value.isValid()) return def;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        text == QLatin1String("0"))
        return false;
    return def;
}

// A 24 x 24 button image: a short mark in a frame, drawn when the button is painted.
QIcon GlyphIcon(const QString &glyph)
{
    return TDrawnIcon::Make([glyph](QPainter &painter, const TIconInk &ink) {
        painter.setPen(QPen(ink.Line, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel offset puts the one-pixel frame on whole pixels; glyphs longer than two
        // characters get the smaller 8-pixel font so they fit.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 3, 3);
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(glyph.size() > 2 ? 8 : 11);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    });
}

} // namespace

TLogForm::TLogForm(TLogger &logger, TAdapter *adapter, QWidget *parent)
    : QDockWidget(parent), logger_(&logger)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QString::fromUtf16(u"Журнал"));

    model_ = new TLogModel(logger_, this);
    view_ = new TLogView(model_, this);
    view_->setObjectName(QStringLiteral("dgLog"));

    for (const TLogSwitch &item : LogSwitches()) {
        QAction *action =
            AddAction(item.Name, QString::fromUtf16(item.Caption), QString::fromUtf16(item.Hint),
                      QString::fromUtf16(item.Glyph), true);
        if (item.ButtonText) action->setIconText(QString::fromUtf16(item.ButtonText));
        // The lambda holds item by reference, so it relies on the entry from LogSwitches outliving
        // the action.
        connect(action, &QAction::triggered, this,
                [this, &item](bool checked) { SwitchFilters(item, checked); });
    }
    aClear_ = AddAction("aClear", QString::fromUtf16(u"Очистить журнал"),
                        QString::fromUtf16(u"Очистить журнал"), QString::fromUtf16(u"×"), false);
    aInverceFilter_ = AddAction("aInverceFilter", QString::fromUtf16(u"Инверсия фильтров"),
                                QString::fromUtf16(u"Обратить действие фильтров"),
                                QString::fromUtf16(u"¬"), true);
    aShowLastMessage_ = AddAction("aShowLastMessage", QString::fromUtf16(u"Вниз"),
                                  QString::fromUtf16(u"Показывать последнее сообщение"),
                                  QString::fromUtf16(u"↓"), true);
    aSaveLog_ =
        AddAction("aSaveLog", QString::fromUtf16(u"Сохранить журнал"), QString(), QString(), false);
    aSaveFilteredLog_ = AddAction("aSaveFilteredLog", QString::fromUtf16(u"Сохранить с фильтрами"),
                                  QString(), QString(), false);
    panelAction_ =
        AddAction("N6", QString::fromUtf16(u"Панель фильтров"), QString(), QString(), true);
    // Checked before its toggled signal is connected, so the panel, not yet created, is not
    // touched here.
    panelAction_->setChecked(true);

    connect(aInverceFilter_, &QAction::triggered, this, [this](bool checked) {
        if (logger_) logger_->SetInverse(checked);
    });
    connect(aClear_, &QAction::triggered, this, [this] {
        if (logger_) logger_->Clear();
        view_->DropSelection();
    });
    connect(aShowLastMessage_, &QAction::triggered, this, [this](bool checked) {
        // Switching following on drops the selection; either way the view is rebuilt with the new
        // following state.
        if (checked) view_->DropSelection();
        if (logger_) view_->ShowAllRows(checked);
    });
    connect(aSaveLog_, &QAction::triggered, this, [this] { SaveLog(true); });
    connect(aSaveFilteredLog_, &QAction::triggered, this, [this] { SaveLog(false); });

    toolPanel_ = CreateToolPanel();
    connect(panelAction_, &QAction::toggled, toolPanel_, &QWidget::setVisible);
    popupMenu_ = CreatePopupMenu();

    auto *content = new QWidget(this);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolPanel_, 0, Qt::AlignTop);
    layout->addWidget(view_, 1);
    setWidget(content);

    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupMenu_->popup(view_->viewport()->mapToGlobal(pos)); });
    // Turning the wheel up stops following.
    connect(view_, &TLogView::wheelUp, this, [this] { aShowLastMessage_->setChecked(false); });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { OnTopRowChanged(); });

    appendTimer_.setSingleShot(true);
    connect(&appendTimer_, &QTimer::timeout, this, [this] { ShowAppended(); });

    // These callbacks capture the form; the destructor clears them so the logger never calls into
    // a destroyed form.
    logger_->OnChange = [this](TLogger &) { OnLoggerChange(); };
    logger_->OnAdd = [this](TLogger &) { OnLoggerAdd(); };
    logger_->OnFilterChange = [this](TLogger &) { view_->viewport()->update(); };
    // Without an adapter nothing tells the form that the logger is destroyed, so the logger must
    // then outlive the form.
    if (adapter) connect(adapter, &QObject::destroyed, this, [this] { ReleaseLogger(); });

    view_->DropSelection();
    // Following the newest record from the start.
    aShowLastMessage_->setChecked(true);
    view_->ShowAllRows(true);
}

TLogForm::~TLogForm()
{
    if (logger_) {
        logger_->OnChange = nullptr;
        logger_->OnAdd = nullptr;
        logger_->OnFilterChange = nullptr;
    }
}

void TLogForm::ReleaseLogger()
{
    // The logger died with its adapter (and cleared its notifications on the way).
    logger_ = nullptr;
    // The pending repaint is cancelled and the model is told to let go of the logger.
    appendTimer_.stop();
    model_->DetachLogger();
}

QAction *TLogForm::AddAction(const char *name, const QString &caption, const QString &hint,
                             const QString &glyph, bool checkable)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // The tooltip, status tip and icon are set only when given, so the save and panel actions have
    // none of them.
    if (!glyph.isEmpty()) action->setIcon(GlyphIcon(glyph));
    actions_.push_back(action);
    return action;
}

QAction *TLogForm::ActionNamed(const char *name) const
{
    const QLatin1String wanted(name);
    // Linear search by object name; an unknown name gives nullptr.
    for (QAction *action : actions_) {
        if (action->objectName() == wanted) return action;
    }
    return nullptr;
}

QWidget *TLogForm::CreateToolPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("tbFilter"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    int row = 0;
    int column = 0;
    const auto addButton = [&](QAction *action) {
        auto *button = new QToolButton(panel);
        button->setDefaultAction(action);
        button->setFixedSize(ButtonSize);
        button->setIconSize(ImageSize);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        grid->addWidget(button, row, column);
        // Buttons fill the grid row by row, three to a row.
        if (++column == ButtonsPerRow) {
            column = 0;
            ++row;
        }
    };
    const auto newRow = [&] {
        // Closes a partly filled row so the separator gets a row of its own; after a full row
        // nothing moves.
        if (column != 0) {
            column = 0;
            ++row;
        }
    };
    // Rows: MW MW2 Shock / Tilt GSM Slave / System Outputs Inputs / Remotes Notices /
    // separator / Clear Inverse Follow.
    for (const TLogSwitch &item : LogSwitches())
        addButton(ActionNamed(item.Name));
    newRow();
    auto *separator = new QFrame(panel);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    // The separator spans all three columns, and row++ puts the last three buttons on the row
    // after it.
    grid->addWidget(separator, row++, 0, 1, ButtonsPerRow);
    addButton(aClear_);
    addButton(aInverceFilter_);
    addButton(aShowLastMessage_);
    return panel;
}

QMenu *TLogForm::CreatePopupMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *filters = menu->addMenu(QString::fromUtf16(u"Фильтры"));
    // The menu holds only some of the switches, but they are the same actions as the buttons, so
    // the check marks stay in step.
    for (const char *name : {"aMW", "aShock", "aSysOuts", "aSysIn", "aTXRcvFailed", "aExceptions"})
        filters->addAction(ActionNamed(name));
    filters->addSeparator();
    filters->addAction(aInverceFilter_);
    menu->addSeparator();
    menu->addAction(panelAction_);
    menu->addAction(aClear_);
    menu->addSeparator();
    menu->addAction(aSaveLog_);
    menu->addAction(aSaveFilteredLog_);
    return menu;
}

void TLogForm::SwitchFilters(const TLogSwitch &item, bool on)
{
    if (!logger_) return;
    // One update batch for the whole set: each SetFilter rebuilds the visible list, but OnChange
    // fires once, at the EndUpdate below.
    logger_->BeginUpdate();
    for (const TFilterData &filter : item.Filters())
        logger_->SetFilter(filter, on);
    logger_->EndUpdate();
}

bool TLogForm::IsFollowing() const
{
    return aShowLastMessage_->isChecked();
}

void TLogForm::OnLoggerChange()
{
    // A full rebuild also covers the rows a pending repaint was scheduled for, so that repaint is
    // cancelled.
    appendTimer_.stop();
    view_->ShowAllRows(IsFollowing());
    view_->FitMessageColumn();
}

void TLogForm::OnLoggerAdd()
{
    // Runs for every captured record: only schedules the repaint.
    if (appendTimer_.isActive()) return;
    // Repaints at most once per RepaintIntervalMs. The timer waits for the rest of the interval
    // since the last ShowAppended, or fires at once when that was longer ago or never happened.
    // With an interval of 100 ms and 30 ms passed, it waits 70 ms.
    const qint64 since = sinceAppend_.isValid() ? sinceAppend_.elapsed() : RepaintIntervalMs;
    appendTimer_.start(static_cast<int>(std::max<qint64>(0, RepaintIntervalMs - since)));
}

void TLogForm::ShowAppended()
{
    // Restarted first, so the throttle measures from each repaint attempt.
    sinceAppend_.restart();
    if (!logger_) return;
    view_->ShowAppendedRows(IsFollowing());
    view_->FitMessageColumn();
}

void TLogForm::OnTopRowChanged()
{
    // Moving away from the newest record stops following; reaching it follows again and
    // returns to clock times.
    if (!view_->NewestInView()) {
        // setChecked emits toggled but not triggered, so the check mark changes without the view
        // being rebuilt.
        aShowLastMessage_->setChecked(false);
        return;
    }
    aShowLastMessage_->setChecked(true);
    view_->DropSelection();
}

void TLogForm::LoadState(QSettings &settings)
{
    const bool panel = ReadFlag(settings, panelKey, true);
    panelAction_->setChecked(panel);
    // The panel is shown or hidden directly as well, since setChecked emits no toggled signal when
    // the state does not change.
    toolPanel_->setVisible(panel);
    for (const TStoredSwitch &stored : storedSwitches) {
        QAction *action = ActionNamed(stored.Action);
        // The log follows its newest records unless told otherwise.
        const bool def = action == aShowLastMessage_;
        // trigger flips the action and emits triggered, so filters, inversion or following are
        // applied just as a click would apply them; a switch already in its stored state is left
        // alone.
        if (action->isChecked() != ReadFlag(settings, QLatin1String(stored.Key), def))
            action->trigger();
    }
}

void TLogForm::SaveState(QSettings &settings) const
{
    settings.setValue(panelKey, panelAction_->isChecked());
    // Writes the same keys LoadState reads.
    for (const TStoredSwitch &stored : storedSwitches)
        settings.setValue(QLatin1String(stored.Key), ActionNamed(stored.Action)->isChecked());
}

void TLogForm::SetHeaderColor(const QColor &color)
{
    QHeaderView *header = view_->horizontalHeader();
    QPalette palette = header->palette();
    // Button and Window are both set; HeaderColor reads back Button.
    palette.setColor(QPalette::Button, color);
    palette.setColor(QPalette::Window, color);
    header->setPalette(palette);
    header->viewport()->update();
}

QColor TLogForm::HeaderColor() const
{
    return view_->horizontalHeader()->palette().color(QPalette::Button);
}

void TLogForm::SetSourceColor(int address, const QColor &color)
{
    model_->SetSourceColor(address, color);
    // Only a repaint is needed, as the box colours are read from the model when cells are painted.
    view_->viewport()->update();
}

QColor TLogForm::SourceColor(int address) const
{
    return model_->SourceColor(address);
}

void TLogForm::SetSaveFolder(const QString &folder)
{
    saveFolder_ = folder;
}

QString TLogForm::SaveFolder() const
{
    // An empty folder means the default, which is worked out again on every call.
    return saveFolder_.isEmpty() ? DefaultLogFolder() : saveFolder_;
}

void TLogForm::SaveLog(bool all)
{
    if (!logger_) return;
    const QString path = QDir(SaveFolder()).filePath(LogFileName());
    try {
        logger_->SaveToFile(path, all);
    } catch (const EKorvan &error) {
        ShowMessage(true, error.Text());
        return;
    }
    ShowMessage(false,
                QString::fromUtf16(u"Журнал сохранен в файле\n") + QDir::toNativeSeparators(path));
}

void TLogForm::ShowMessage(bool error, const QString &text)
{
    auto *box =
        new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information,
                        QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("LogSaveMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open shows the box without blocking, and WA_DeleteOnClose deletes it once it is closed.
    box->open();
}

void TLogForm::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // The size is remembered so that moveEvent can tell a plain drag, which keeps the size, from a
    // move that comes with a resize.
    floatingSize_ = size();
}

void TLogForm::moveEvent(QMoveEvent *event)
{
    QDockWidget::moveEvent(event);
    // A floating window dragged (not resized) near the main window's edges sticks to them.
    if (!isFloating() || snapping_ || size() != floatingSize_ || !parentWidget()) return;
    const QWidget *main = parentWidget()->window();
    if (!main || main == this) return;
    const QRect frame = frameGeometry();
    const QPoint to = SnapFloatingPosition(frame, main->frameGeometry());
    // Nothing moves when the position is already snapped or too far from every edge.
    if (to == frame.topLeft()) return;
    snapping_ = true;
    move(to);
    snapping_ = false;
}

} // namespace korvan
