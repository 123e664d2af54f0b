#pragma once
// Places rectangles on atlas pages in shelves: tallest first, left to right, a new shelf below
// when a row is full, a new page when the page is full. Simple and good enough for UI art.
#include <string>
#include <vector>

namespace Engine {

class ShelfPacker {
public:
    struct Item {
        int width = 0;
        int height = 0;
    };
    struct Placement {
        int page = 0;
        int x = 0;
        int y = 0;
    };
    struct Page {
        int width = 0;
        int height = 0;
    };
    struct Result {
        std::vector<Placement> placements;  // one per item, in the items' order
        std::vector<Page> pages;            // each as small as its content allows
    };

    // pPadding is kept free around every item (and the page edges). False, with a message,
    // when an item cannot fit on a page of the largest size.
    static bool Pack(const std::vector<Item>& pItems, int pPadding, int pMaxPageSize, Result* pResult,
                     std::string* pError);
};

}  // namespace Engine
