#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "bound/iboundcontrol.h"
#include "boundevents.h"
#include "controlhelpers.h"

namespace korvan {

// A non-visual bound item: MaxVal bytes (stArray) from Addr, handed one by one to the page's
// handlers, which show them in a widget of their own (Control) and give them back on a store.
// Until the first load or default the Control's hint says the value is not read yet.
class TKVData : public QObject, public IBoundControl
{
    Q_OBJECT

public:
    explicit TKVData(QObject *parent = nullptr);

    // The widget the bytes are shown in; it follows availability and the read-only rule.
    // Forgotten when the widget is freed.
    QWidget *Control() const { return control_; }
    void SetControl(QWidget *control);
    // Replaces the binding with a copy of the given one (detached until bound again).
    virtual void SetComponentData(const TComponentData &data);

    TLoadDataEvent OnLoad;
    TStoreDataEvent OnStore;
    TSetDefaultEvent OnSetDefaultState;
    TAsStringEvent OnAsString;
    TOnSetEnableEvent OnSetEnableEvent;

    // Enables or disables the Control and tells the page.
    void SetControlEnabled(bool enabled);
    // Whether its byte at index came from the module since its message memory was last
    // refreshed: the refresh's zeroes, loaded whenever another byte of the item comes or the
    // page is made ready, are no reading. Always true on other memories.
    bool Received(int index = 0) const;

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return true; }
    bool HasValue() const override { return mark_->HasValue(); }
    // Raises "%s: Недопустимый тип данных (%d)" (as an initialisation error) unless stArray.
    void LoadData() override;
    // Raises "%s: Недопустимый тип данных (%d)" unless stArray; each byte passes OnStore.
    void StoreData() override;
    // The bytes OnStore would give the memory now, without storing them (the memory's own
    // where there is no OnStore; empty without a memory); raises what the handler raises.
    QByteArray StoredBytes() const;
    // Runs OnStore on every byte without storing: the handler's refusal, if any.
    QString ValueProblem() override;
    QString GetCaption() const override { return control_ ? control_->objectName() : QString(); }
    QString AsString() const override;
    // With OnSetDefaultState: each byte becomes what the handler gives (a handler that leaves
    // the value alone keeps the byte), then the Control is repainted.
    void SetDefault() override;
    void SyncValue(IBoundControl *, int) override {}

private:
    TComponentData binding_{this};
    TValueMark *mark_;
    QPointer<QWidget> control_;
};

} // namespace korvan
