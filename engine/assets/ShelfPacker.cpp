/*
 * Assigns each rectangle a page and position in one greedy pass over the items sorted by height.
 * All items are checked first, which also gathers the widest item and the total area from which a
 * common page width is chosen. The pass then moves a cursor right along a shelf, down to a new
 * shelf or on to a new page, and trims each page to its content when it closes.
 */
#include "engine/assets/ShelfPacker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Engine {
namespace {

// Gives 1 for values up to 1; 33 gives 64, and 64 stays 64.
int NextPowerOfTwo(int pValue) {
    int power = 1;
    while (power < pValue) power *= 2;
    return power;
}

}  // namespace

bool ShelfPacker::Pack(const std::vector<Item>& pItems, int pPadding, int pMaxPageSize, Result* pResult,
                       std::string* pError) {
    pResult->placements.assign(pItems.size(), Placement{});
    pResult->pages.clear();
    if (pItems.empty()) return true;
    pPadding = std::max(0, pPadding);

    int widest = 0;
    double area = 0;
    for (size_t i = 0; i < pItems.size(); ++i) {
        const Item& item = pItems[i];
        // Passing this check guarantees that an item fits at the start of an empty page, so the
        // placement loop needs no failure path.
        if (item.width <= 0 || item.height <= 0 || item.width + 2 * pPadding > pMaxPageSize ||
            item.height + 2 * pPadding > pMaxPageSize) {
            if (pError)
                *pError = "image " + std::to_string(i) + " (" + std::to_string(item.width) + "x" +
                          std::to_string(item.height) + ") does not fit a page of " +
                          std::to_string(pMaxPageSize);
            return false;
        }
        widest = std::max(widest, item.width + 2 * pPadding);
        area += double(item.width + pPadding) * (item.height + pPadding);
    }
    // A roughly square page: wide enough for the widest item and for the total area.
    int pageWidth = std::min(pMaxPageSize, std::max(widest, NextPowerOfTwo(int(std::ceil(std::sqrt(area))))));

    std::vector<size_t> order(pItems.size());
    std::iota(order.begin(), order.end(), 0);
    // With falling heights the first item of a shelf is its tallest, so later ones cannot outgrow
    // it. The stable sort keeps equal sizes in input order, making the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (pItems[a].height != pItems[b].height) return pItems[a].height > pItems[b].height;
        return pItems[a].width > pItems[b].width;
    });

    int page = 0;
    int x = pPadding;
    int shelfTop = pPadding;
    int shelfHeight = 0;
    int usedWidth = 0;   // right edge of the rightmost item on the page
    int usedHeight = 0;  // bottom edge of the lowest item on the page
    auto closePage = [&] {
        pResult->pages.push_back({std::max(usedWidth + pPadding, 1), std::max(usedHeight + pPadding, 1)});
    };
    for (size_t index : order) {
        const Item& item = pItems[index];
        // With padding 2 and a limit of 64, items 30x20 and 30x10 get pageWidth 64. The first sits
        // at (2, 2) and moves x to 34; 34 + 30 + 2 is 66, so the second goes to (2, 24), and the
        // page closes at 34x36.
        if (x + item.width + pPadding > pageWidth) {  // next shelf
            shelfTop += shelfHeight + pPadding;
            x = pPadding;
            shelfHeight = 0;
        }
        if (shelfTop + item.height + pPadding > pMaxPageSize) {  // next page
            closePage();
            ++page;
            x = pPadding;
            shelfTop = pPadding;
            shelfHeight = 0;
            usedWidth = 0;
            usedHeight = 0;
        }
        // Stored under the original index, so the caller's order survives the sort.
        pResult->placements[index] = {page, x, shelfTop};
        x += item.width + pPadding;
        usedWidth = std::max(usedWidth, x - pPadding);
        shelfHeight = std::max(shelfHeight, item.height);
        usedHeight = std::max(usedHeight, shelfTop + shelfHeight);
    }
    // The last page is still open when the loop ends; without this its placements would name a
    // page missing from the list.
    closePage();
    return true;
}

}  // namespace Engine
