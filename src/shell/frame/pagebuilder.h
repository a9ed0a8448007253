#pragma once

#include <map>
#include <span>
#include <string>

#include "catalogue/pagetable.h"
#include "pagehandlers.h"

class QObject;
class QWidget;

namespace korvan {

class TKVFrame;
class TKVPanel;

// Turns a page's tables into its panels and bound controls: each panel row becomes a TKVPanel
// of the page, each control row a control of its class with its binding, texts, default and
// handlers, stacked in its panel in table order. The pure parts of a row are the row's own: a
// track bar's value label text and value conversions, a data item's value text (its AsString,
// from the bytes its store handler would write). A track bar or labeled memo sits in a
// TLabeledHost that keeps room for its labels; the left-hand captions of one panel are made
// equally wide so the controls line up.
//
// A faulty table (unknown panel, widget or handler, a repeated name) raises std::logic_error.
class TPageBuilder
{
public:
    TPageBuilder(TKVFrame &page, const TPageHandlers &handlers);

    void Build(std::span<const TPanelRow> panels, std::span<const TControlRow> controls);
    void Build(const TPageTable &table) { Build(table.Panels, table.Controls); }

    TKVPanel *Panel(const std::string &name) const;
    QObject *Component(const std::string &name) const;

private:
    void AddControl(const TControlRow &row);
    void AlignCaptions(TKVPanel *panel);

    TKVFrame &page_;
    const TPageHandlers &handlers_;
    std::map<std::string, TKVPanel *> panels_;
    std::map<std::string, QObject *> components_;
};

} // namespace korvan
