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

TLabeledHost::~TLabeledHost()
{
    // The control and its labels die after this part of the host.
    if (attachment_) disconnect(attachment_, nullptr, this, nullptr);
}

void TLabeledHost::UpdateMargins()
{
    layout()->setContentsMargins(attachment_->Margins());
    attachment_->Place();
}

} // namespace korvan
