/*
 * Serves the logger's visible records to a table view as four columns, reading each record from
 * the logger only when a cell is painted. Sync moves published_ to the logger's visible count and
 * signals only the rows beyond the two-row minimum; RecordAt stops at published_, so records the
 * view has not been told about stay blank. DetachLogger resets the table to blank rows. Colours of
 * the 33 addresses start white.
 */
#include "logmodel.h"

#include <algorithm>

#include <QFont>

#include "buslink/adaptertexts.h"

namespace korvan {

namespace {

const QColor NoticeGood(0, 128, 0);
const QColor NoticeBad(255, 0, 0);

} // namespace

TLogModel::TLogModel(TLogger *logger, QObject *parent)
    : QAbstractTableModel(parent), logger_(logger)
{
    colors_.fill(QColor(Qt::white));
}

void TLogModel::DetachLogger()
{
    // The reset brackets dropping the logger so the view discards every index into the old records
    // at once.
    beginResetModel();
    logger_ = nullptr;
    published_ = 0;
    endResetModel();
}

int TLogModel::Sync()
{
    const int before = published_;
    const int count = logger_ ? logger_->VisibleCount() : 0;
    // Both counts are raised to MinRows because the first two rows always exist; only rows past
    // them are inserted or removed. Example: published_ 1 to count 5 inserts rows 2..4, while 0 to
    // 1 signals nothing and only changes what row 0 shows.
    const int oldRows = std::max(published_, MinRows);
    const int newRows = std::max(count, MinRows);
    if (newRows > oldRows) {
        beginInsertRows(QModelIndex(), oldRows, newRows - 1);
        published_ = count;
        endInsertRows();
    } else if (newRows < oldRows) {
        beginRemoveRows(QModelIndex(), newRows, oldRows - 1);
        published_ = count;
        endRemoveRows();
    } else {
        // Counts below MinRows change no row, but published_ still moves so RecordAt starts or
        // stops returning records for rows 0 and 1.
        published_ = count;
    }
    return before;
}

const TLogData *TLogModel::RecordAt(int row) const
{
    // Rows past published_ are blank even when the logger already holds more visible records,
    // until Sync runs.
    if (!logger_ || row < 0 || row >= published_) return nullptr;
    return logger_->VisibleRecord(row);
}

void TLogModel::SetSourceColor(int address, const QColor &color)
{
    if (address >= 0 && address < AddressCount) colors_[static_cast<std::size_t>(address)] = color;
}

QColor TLogModel::SourceColor(int address) const
{
    // An address outside 0..32 yields an invalid QColor rather than white.
    if (address < 0 || address >= AddressCount) return {};
    return colors_[static_cast<std::size_t>(address)];
}

QColor TLogModel::RecordColor(const TLogData &record) const
{
    // Source address 0 marks the program's own notices.
    if (record.Src == 0)
        return record.Cmd == NoticeAdapterFound || record.Cmd == NoticeLanFound ? NoticeGood
                                                                                : NoticeBad;
    return SourceColor(record.Src);
}

bool TLogModel::IsBold(const TLogData &record)
{
    return record.Dst == 0 && (record.Cmd == 7 || record.Cmd == 11);
}

int TLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(published_, MinRows);
}

int TLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TLogModel::data(const QModelIndex &index, int role) const
{
    const TLogData *record = RecordAt(index.row());
    if (!record) return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColNumber:
            // Numbers are padded to three digits, e.g. 7 shows as "007"; 1234 stays unpadded.
            return QString::number(record->Number).rightJustified(3, QLatin1Char('0'));
        case ColTime:
            return logger_->TimeText(record);
        case ColText:
            // The message text is fetched by row index, not by record.
            return logger_->RecordText(index.row());
        default:
            return {};
        }
    case Qt::BackgroundRole:
        if (index.column() == ColBox) return RecordColor(*record);
        return {};
    case Qt::FontRole:
        if (index.column() == ColText && IsBold(*record)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant TLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case ColBox:
        return QStringLiteral(" ");
    case ColNumber:
        return QStringLiteral(" #");
    case ColTime:
        return QString::fromUtf16(u"Время");
    case ColText:
        return QString::fromUtf16(u"Сообщение");
    default:
        return {};
    }
}

Qt::ItemFlags TLogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace korvan
