/*
 * Builds Qt's non-native file dialogs with a Russian locale and a proxy model that rewrites the
 * size, type and date columns of the folder list in Russian. NewFileDialog returns a configured
 * dialog for callers that run it themselves. AskFileName runs one modally and returns the first
 * selected path.
 */
#include "filedialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace korvan {

namespace {

// The folder list's columns of QFileSystemModel.
enum { colName, colSize, colType, colDate };

QLocale Russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// "512 Б", "1,95 КБ", "3,4 МБ": Qt leaves the units in English.
QString SizeText(qint64 bytes)
{
    // Divides by 1024 until the value drops below 1024 or the largest unit is reached. For
    // example, 2000000 bytes becomes 1953.125 KB, then 1.907 MB, and is printed as "1,91 МБ".
    static const char16_t *units[] = {u"Б", u"КБ", u"МБ", u"ГБ", u"ТБ"};
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    const QString number =
        unit == 0 ? Russian().toString(bytes) : Russian().toString(value, 'f', value < 10 ? 2 : 1);
    return number + QLatin1Char(' ') + QString::fromUtf16(units[unit]);
}

// QFileSystemModel writes sizes and dates in the system's locale and its types partly
// untranslated ("Folder"); this writes them in Russian.
class TRussianFolderModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only displayed text is rewritten; other roles pass through unchanged. Without a
        // QFileSystemModel source, the proxy changes nothing.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // The identity proxy keeps rows and columns, so mapToSource gives the matching source
        // index.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case colSize:
            // Folders show no size.
            return info.isDir() ? QString() : SizeText(info.size());
        case colType:
            if (info.isDir()) return QString::fromUtf16(u"Папка");
            if (info.suffix().isEmpty()) return QString::fromUtf16(u"Файл");
            return QString::fromUtf16(u"Файл %1").arg(info.suffix());
        case colDate:
            return Russian().toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

std::unique_ptr<QFileDialog> NewFileDialog(QWidget *parent, const TFileRequest &request)
{
    auto dialog =
        std::make_unique<QFileDialog>(parent, request.Caption, request.Folder, request.Filter);
    // The proxy model and locale set below apply to Qt's own dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLocale(Russian());
    // The dialog is the proxy's parent, so the proxy is freed together with the dialog.
    dialog->setProxyModel(new TRussianFolderModel(dialog.get()));
    if (request.Mode == TFileRequest::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(request.DefaultSuffix);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.File.isEmpty()) dialog->selectFile(request.File);
    return dialog;
}

QString AskFileName(QWidget *parent, const TFileRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = NewFileDialog(parent, request);
    // A rejected dialog and an empty selection both give an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().constFirst();
}

QString ConfigFileFilter()
{
    return QString::fromUtf16(u"Файлы настроек (*.ini);;Все файлы (*.*)");
}

} // namespace korvan
