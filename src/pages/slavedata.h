#pragma once

#include <array>
#include <cstdint>

#include <QPointer>

#include "catalogue/slavelines.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QPainter;

namespace korvan {

class TKVData;
class TKVGrid;
class TSlaveProperties;

// The slave module's recordings: per event a grid of its six lines, drawn as a timeline of
// the samples the module recorded or, from version 0x0510 for an event taking manual entry,
// as the steps of its sequence, with the line mask in the last column. The charts are drawn
// from the bytes already read; the page reads nothing itself.
class TSlaveData : public TKVFrame
{
    Q_OBJECT

public:
    // Sample pictures: inactive, active, a step beyond the sequence, an active step.
    enum TSampleImage { siInactive, siActive, siBeyond, siActiveStep };
    static constexpr int ChartColumns = slave::SampleGroups;
    static constexpr int MaskColumn = 16;

    TSlaveData(QWidget *owner, std::uint8_t deviceAddress);

    void AfterCreate() override;
    void Activate() override;

    TKVGrid *Grid(int event) const { return grids_[std::size_t(event)]; }
    int ModuleVersion() const { return version_; }
    // Whether the event's chart shows its sequence.
    bool SequenceMode(int event) const;
    // Whether the event's recording pointer lies inside the data memory.
    bool RecordAvailable(int event) const { return recordOk_[std::size_t(event)]; }
    bool SequenceAvailable(int event) const { return sequenceOk_[std::size_t(event)]; }
    // The picture of sample 0..7 of a chart cell (rows 1..6, columns 1..15).
    TSampleImage ImageAt(int event, int row, int column, int sample) const;
    // The title of an event's chart.
    QString Title(int event) const;

    // A released click on a cell of an event's grid.
    void ChartClick(int event, int row, int column);
    // Draws a chart cell.
    void PaintSamples(int event, QPainter &painter, const QRect &cell, int row, int column) const;

private:
    void BuildGrids();
    void RegisterHandlers();
    void SetRecordAddress(int event, int address);
    void SetSequenceAddress(int event, int address);
    int DataMemorySize() const;
    void Redraw();
    void DrawGrid(int event);
    TSlaveProperties *Properties() const;
    TKVData *Data(const QString &name) const;

    TPageHandlers handlers_;
    std::array<TKVGrid *, slave::EventCount> grids_{};
    mutable QPointer<TSlaveProperties> properties_;
    // Timelines[e][line bit][group]: eight samples of one line, bit 0 first.
    std::array<std::array<std::array<std::uint8_t, slave::SampleGroups>, slave::LineCount>,
               slave::EventCount>
        timelines_{};
    std::array<std::array<std::uint8_t, slave::StepCount>, slave::EventCount> sequences_{};
    std::array<std::uint8_t, slave::EventCount> seqLens_{};
    std::array<int, slave::EventCount> recordAddress_{};
    std::array<bool, slave::EventCount> recordOk_{};
    std::array<bool, slave::EventCount> sequenceOk_{};
    int sequenceBase_ = 0;
    int version_ = 0;
};

} // namespace korvan
