#pragma once

#include <memory>

#include <QString>

class QFileDialog;
class QWidget;

namespace korvan {

// The program's file dialogs: Qt's own dialog (not the desktop's, which speaks the system's
// language) in Russian whatever the system's locale: its texts from Qt's Russian translations
// (UseRussian), and the folder list's types, sizes and dates written the Russian way.
struct TFileRequest
{
    enum TMode { Open, Save };

    QString Caption;
    QString Folder;
    QString Filter;
    TMode Mode = Open;
    // The file name the dialog starts with (Open: preselected if it exists).
    QString File;
    // Save: the suffix added to a name without one.
    QString DefaultSuffix;
};

// The filter of configuration files.
QString ConfigFileFilter();

// The dialog for a request, not shown.
std::unique_ptr<QFileDialog> NewFileDialog(QWidget *parent, const TFileRequest &request);
// Runs the dialog modally; the chosen file, or an empty string when cancelled.
QString AskFileName(QWidget *parent, const TFileRequest &request);

} // namespace korvan
