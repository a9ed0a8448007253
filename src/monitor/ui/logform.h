#pragma once

#include <vector>

#include <QDockWidget>
#include <QElapsedTimer>
#include <QTimer>

class QAction;
class QMenu;
class QSettings;

namespace korvan {

class TAdapter;
class TLogger;
class TLogModel;
class TLogView;
struct TLogSwitch;

// The log window ("Журнал"): a dockable window showing the bus monitor's visible records,
// newest at the bottom, with the filter switches on a tool panel at its left edge, inverse
// filtering, clearing, following the newest record, relative times against a clicked row and
// saving the log to "korvan3_log.txt".
//
// The window installs the logger's OnChange, OnAdd and OnFilterChange notifications itself
// and removes them when it is destroyed; nothing else may set them. New records are shown
// at most RepaintIntervalMs apart however fast they arrive, and only the new rows are
// repainted. The logger must outlive the window, or belong to the adapter given here: the
// window lets go of it when that adapter is destroyed.
class TLogForm : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int RepaintIntervalMs = 33;

    explicit TLogForm(TLogger &logger, TAdapter *adapter = nullptr, QWidget *parent = nullptr);
    ~TLogForm() override;

    // The window's own values kept with the window layout, read from and written to the
    // settings group of the program (the caller positions settings in it): LogPanelVisible
    // (default true) and the states of the switches aMW, aShock, aTilt, aMW2, aSystem,
    // aSlave, aGSM, aSysOuts, aSysIn, aExceptions, aInverceFilter, aTXRcvFailed (default
    // false) and aShowLastMessage (default true: the log follows from the first start). Loading
    // runs every switch whose state differs from the stored one, in that order, so the filters,
    // inverse filtering and following are set as stored; loading again changes nothing.
    void LoadState(QSettings &settings);
    void SaveState(QSettings &settings) const;

    // Colour of the header row (the LogHeaderColor option).
    void SetHeaderColor(const QColor &color);
    QColor HeaderColor() const;
    // Colour box of the messages from a bus address (the Color1..Color32 options).
    void SetSourceColor(int address, const QColor &color);
    QColor SourceColor(int address) const;

    // Folder the log is saved to; by default the program's folder when writable, else the
    // user's documents folder.
    void SetSaveFolder(const QString &folder);
    QString SaveFolder() const;

    // Whether the view follows the newest record.
    bool IsFollowing() const;
    TLogView *View() const { return view_; }
    TLogModel *Model() const { return model_; }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *AddAction(const char *name, const QString &caption, const QString &hint,
                       const QString &glyph, bool checkable);
    QWidget *CreateToolPanel();
    QMenu *CreatePopupMenu();
    void ReleaseLogger();
    void OnLoggerChange();
    void OnLoggerAdd();
    void ShowAppended();
    void OnTopRowChanged();
    void SwitchFilters(const TLogSwitch &item, bool on);
    void SaveLog(bool all);
    void ShowMessage(bool error, const QString &text);
    QAction *ActionNamed(const char *name) const;

    TLogger *logger_;
    TLogModel *model_ = nullptr;
    TLogView *view_ = nullptr;
    QWidget *toolPanel_ = nullptr;
    QMenu *popupMenu_ = nullptr;
    std::vector<QAction *> actions_;
    QAction *aInverceFilter_ = nullptr;
    QAction *aClear_ = nullptr;
    QAction *aShowLastMessage_ = nullptr;
    QAction *aSaveLog_ = nullptr;
    QAction *aSaveFilteredLog_ = nullptr;
    QAction *panelAction_ = nullptr;
    QTimer appendTimer_;
    QElapsedTimer sinceAppend_;
    QString saveFolder_;
    QSize floatingSize_;
    bool snapping_ = false;
};

} // namespace korvan
