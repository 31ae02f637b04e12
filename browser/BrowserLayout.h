#pragma once

#include <optional>

// Sizes, in twips, that the browser window gives its address list, link
// list, page and source text when its inner size changes. A size that would
// come out negative is left out, and the control keeps the size it had.
struct BrowserLayout
{
    // Design places inside the window and its bars.
    static constexpr int AddressLeft = 960;
    static constexpr int LinksListLeft = 930;
    static constexpr int LinksBarTop = 0;
    static constexpr int LinksBarHeight = 465;
    static constexpr int Margin = 100;
    static constexpr int BottomMargin = 500;

    std::optional<int> addressWidth;
    std::optional<int> linksListWidth;
    std::optional<int> browserWidth;
    std::optional<int> browserHeight;

    static BrowserLayout forInnerSize(int widthTwips, int heightTwips);
};
