#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace korvan {

class TCategoryHeader;
class TCategoryPanels;

// One category of a TCategoryPanels: its caption bar and the body holding its content panel.
class TCategoryPanel : public QWidget
{
    Q_OBJECT

public:
    TCategoryPanel(TCategoryPanels *list, const QString &caption, QWidget *content);

    QString Caption() const;
    void SetCaption(const QString &caption);
    // The category holds something changed but not written: its caption is drawn italic with
    // a star after it (Caption() stays the same).
    bool Marked() const { return marked_; }
    void SetMarked(bool marked);
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed);
    void Toggle() { SetCollapsed(!collapsed_); }
    QWidget *Content() const { return content_; }
    // Replaces the content panel (the old one is not deleted; it stays a child of the body).
    void SetContent(QWidget *content);
    TCategoryHeader *Header() const { return header_; }
    TCategoryPanels *List() const { return list_; }

    // The caption bar's colours; invalid colours follow the list's.
    QColor Color() const;
    QColor GradientColor() const;
    void SetColor(const QColor &color);
    void SetGradientColor(const QColor &color);

    void Restyle();

signals:
    void CollapsedChanged(bool collapsed);

private:
    TCategoryPanels *list_;
    TCategoryHeader *header_;
    QWidget *body_;
    QPointer<QWidget> content_;
    QColor color_;
    QColor gradientColor_;
    bool collapsed_ = false;
    bool marked_ = false;
};

} // namespace korvan
