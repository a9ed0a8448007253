#include "labeledhost.h"

#include <QVBoxLayout>

#include "labelattachment.h"

namespace korvan {

TLabeledHost::TLabeledHost(QWidget *control, TLabelAttachment *attachment, QWidget *parent)
    : QWidget(parent), control_(control), attachment_(attachment)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(control);
    connect(attachment, &TLabelAttachment::LayoutChanged, this, &TLabeledHost::UpdateMargins);
    UpdateMargins();
}

void TLabeledHost::UpdateMargins()
{
    layout()->setContentsMargins(attachment_->Margins());
    attachment_->Place();
}

} // namespace korvan
