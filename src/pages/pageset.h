#pragma once

namespace korvan {

class TPageRegistry;

// Registers the pages of this library with the program's page registry: the main unit's
// properties, options, times, sensors, special key fob and learning pages and the version
// information page. Also makes their help pages available as ":/korvan/help/<page>.html"
// (the page's component name, e.g. ":/korvan/help/MainTimes.html").
void RegisterPages(TPageRegistry &registry);

// Makes the help pages available without registering pages.
void InitPagesHelp();

} // namespace korvan
