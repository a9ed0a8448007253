#pragma once

#include <functional>

#include <QPlainTextEdit>

#include "bound/iboundcontrol.h"
#include "boundevents.h"
#include "controlhelpers.h"

namespace korvan {

// A text editor bound to a string (stString, MaxVal bytes in code page 1251, zero-padded) or
// to an array (stArray) whose bytes the page turns into lines. It writes its text even while
// disabled. Characters code page 1251 cannot hold are refused as they are typed, and the text
// never grows beyond MaxLength bytes. Until it has a value (a load, its default, an edit) its
// hint says it is not read and nothing is stored.
class TKVMemo : public QPlainTextEdit, public IBoundControl
{
    Q_OBJECT

public:
    explicit TKVMemo(QWidget *parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString &text) { setPlainText(text); }
    QString Default() const { return default_; }
    // Stores the default; the text is not touched.
    void SetDefaultValue(const QString &value);
    // Longest text in bytes (a line break counts as CR LF); 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    // Content shown only with access; no memory of this system restricts it, so access is
    // always granted and the flag is kept as data.
    bool Protected() const { return protected_; }
    void SetProtected(bool on) { protected_ = on; }

    TLoadStrEvent OnLoad;
    // Kept for pages; the memo's store does not call it.
    TStoreStrEvent OnStore;
    // Called after each change of the text, with the change handling done.
    TNotifyEvent OnChange;
    // The user's input rule: the reason a typed, pasted or dropped text is refused, or an
    // empty string. A refused input changes nothing and its reason goes to OnRefused.
    std::function<QString(const QString &input)> InputRefusal;
    std::function<void(const QString &reason)> OnRefused;

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return default_.isEmpty() || Text() == default_; }
    bool HasValue() const override { return mark_->HasValue(); }
    void LoadData() override;
    // stString: the text, zero-padded to MaxVal bytes. stArray: zeroes only, and only when the
    // text is empty (the page keeps the bytes otherwise).
    void StoreData() override;
    QString GetCaption() const override { return CaptionText(); }
    QString AsString() const override { return Text(); }
    void SetDefault() override;
    void SyncValue(IBoundControl *, int) override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // The caption naming the memo in messages: none for a plain memo.
    virtual QString CaptionText() const { return QString(); }
    // Marks the default state; a plain memo has no marker.
    virtual void UpdateMarker() {}

    TValueMark *Mark() const { return mark_; }

private:
    // True (and the reason reported) when the rule refuses the input.
    bool Refused(const QString &input);
    void TextChanged();
    void Constrain();

    TComponentData binding_{this};
    TValueMark *mark_;
    QString default_;
    int maxLength_ = 0;
    bool protected_ = false;
    bool constraining_ = false;
};

} // namespace korvan
