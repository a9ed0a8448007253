#pragma once

#include <QPointer>
#include <QWidget>

namespace korvan {

class TLabelAttachment;

// Holds one control with attached labels inside a layout: it reserves room on each side for
// the labels and keeps that room in step with their sizes, while the control places them.
class TLabeledHost : public QWidget
{
    Q_OBJECT

public:
    TLabeledHost(QWidget *control, TLabelAttachment *attachment, QWidget *parent = nullptr);
    ~TLabeledHost() override;

    QWidget *Control() const { return control_; }

private:
    void UpdateMargins();

    QWidget *control_;
    QPointer<TLabelAttachment> attachment_;
};

} // namespace korvan
