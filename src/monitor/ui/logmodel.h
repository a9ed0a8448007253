#pragma once

#include <array>

#include <QAbstractTableModel>
#include <QColor>

#include "monitor/logger.h"

namespace korvan {

// The log as a four-column table for the view: colour box, number, time, message. It holds
// no texts: each cell asks the logger for its record (and the decoder for the message) when
// it is painted. The row count is the number of visible records the view has been told
// about (Sync), never less than two, so that an empty log still shows two blank rows.
class TLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum EColumn { ColBox, ColNumber, ColTime, ColText, ColumnCount };
    static constexpr int MinRows = 2;
    static constexpr int AddressCount = 33;

    explicit TLogModel(TLogger *logger, QObject *parent = nullptr);

    TLogger *Logger() const { return logger_; }
    // The logger is gone (its owner was destroyed): the table shows blank rows from now on.
    void DetachLogger();

    // Brings the row count to the logger's visible count, inserting or removing rows at the
    // end. Returns the previous number of records shown.
    int Sync();
    // Visible records the view has been told about.
    int Published() const { return published_; }
    // The record of a row, or null for a blank row.
    const TLogData *RecordAt(int row) const;

    // Colour of the rows of messages from a bus address (the colour box).
    void SetSourceColor(int address, const QColor &color);
    QColor SourceColor(int address) const;
    // The colour box of a record: program notices green for "adapter found" and "network
    // found", red otherwise; bus messages the colour of their source.
    QColor RecordColor(const TLogData &record) const;
    // Mode reports (broadcast commands 7 and 11) are shown bold.
    static bool IsBold(const TLogData &record);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TLogger *logger_;
    int published_ = 0;
    std::array<QColor, AddressCount> colors_;
};

} // namespace korvan
