#pragma once

// Page size and margins of a document, in twips (1440 to the inch).
struct PageLayout
{
    int paperWidth = 12240;
    int paperHeight = 15840;
    int leftMargin = 1880;
    int rightMargin = 1880;
    int topMargin = 1440;
    int bottomMargin = 1440;
    int headerDistance = 720;
    int footerDistance = 720;
    // The first page has its own header and footer ("headerf", "footerf").
    bool titlePage = false;
    // Left and right pages have their own ("headerl", "headerr", ...).
    bool facingPages = false;

    bool operator==(const PageLayout &) const = default;
};

namespace Twips {
constexpr int perInch = 1440;
constexpr int perPoint = 20;
constexpr double perCentimetre = 1440.0 / 2.54;
} // namespace Twips
