/*
 * Subtracts the fixed offsets and margins from the inner size. A width of 1000 twips gives no
 * address or link-list width (1000 - 960 - 100 < 0) but a browser width of 900.
 */
#include "browser/BrowserLayout.h"

namespace {

std::optional<int> unlessNegative(int twips)
{
    return twips < 0 ? std::nullopt : std::optional<int>(twips);
}

} // namespace

BrowserLayout BrowserLayout::forInnerSize(int widthTwips, int heightTwips)
{
    BrowserLayout layout;
    layout.addressWidth = unlessNegative(widthTwips - AddressLeft - Margin);
    layout.linksListWidth = unlessNegative(widthTwips - LinksListLeft - Margin);
    layout.browserWidth = unlessNegative(widthTwips - Margin);
    layout.browserHeight = unlessNegative(heightTwips - (LinksBarTop + LinksBarHeight) - BottomMargin);
    return layout;
}
