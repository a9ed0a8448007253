/*
 * Converts a tool window's place and state, and the modules window's category states, to and from
 * comma-separated name=value text built with TNameValueList. Parse and ToString use the same keys,
 * so text that ToString writes reads back to the same values. Missing keys fall back to the
 * struct's defaults.
 */
#include "windowinfo.h"

#include "commatext.h"

namespace korvan {

void TWindowInfo::SetRect(const QRect &rect)
{
    Left = rect.left();
    Top = rect.top();
    Width = rect.width();
    Height = rect.height();
}

TWindowInfo TWindowInfo::Parse(const QString &text)
{
    const TNameValueList list(text);
    TWindowInfo info;
    info.Left = list.Int(QStringLiteral("Left"), 0);
    info.Top = list.Int(QStringLiteral("Top"), 0);
    // A missing size gives 200 x 200, the same as a default-built TWindowInfo.
    info.Width = list.Int(QStringLiteral("Width"), 200);
    info.Height = list.Int(QStringLiteral("Height"), 200);
    info.Visible = list.Bool(QStringLiteral("Visible"), true);
    info.Floating = list.Bool(QStringLiteral("Floating"), true);
    info.DockSite = list.Value(QStringLiteral("DockSite"));
    return info;
}

QString TWindowInfo::ToString(bool withDockSite) const
{
    TNameValueList list;
    list.Add(QStringLiteral("Left"), Left);
    list.Add(QStringLiteral("Top"), Top);
    list.Add(QStringLiteral("Width"), Width);
    list.Add(QStringLiteral("Height"), Height);
    list.AddBool(QStringLiteral("Visible"), Visible);
    list.AddBool(QStringLiteral("Floating"), Floating);
    // Without the DockSite item the text has only the six place and state items.
    if (withDockSite) list.Add(QStringLiteral("DockSite"), DockSite);
    return list.ToString();
}

std::vector<bool> ParseSelector(const QString &text, int count)
{
    const TNameValueList list(text);
    // A count of zero or less gives an empty vector, and the loop below does not run.
    std::vector<bool> collapsed(static_cast<std::size_t>(count > 0 ? count : 0), true);
    for (int i = 0; i < count; ++i) {
        // Names run Cat0 to Cat<count-1>, and stored entries past count are ignored.
        const QString name = QStringLiteral("Cat") + QString::number(i);
        // Any value other than exactly FALSE, a missing one included, counts as collapsed. For
        // example, "Cat0=FALSE" read with count 3 gives {false, true, true}.
        collapsed[static_cast<std::size_t>(i)] = list.Value(name) != QLatin1String("FALSE");
    }
    return collapsed;
}

QString FormatSelector(const std::vector<bool> &collapsed)
{
    TNameValueList list;
    for (std::size_t i = 0; i < collapsed.size(); ++i)
        list.AddBool(QStringLiteral("Cat") + QString::number(i), collapsed[i]);
    return list.ToString();
}

} // namespace korvan
