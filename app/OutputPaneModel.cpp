/*
 * Computes from the pane's size and the entries' number and width which scroll bars show and how
 * far they reach. It touches no widget: the caller copies the bar state in, calls one method and
 * copies the result out.
 */
#include "app/OutputPaneModel.h"

#include <algorithm>
#include <cstdlib>

void ScrollBarModel::setMaximum(int value)
{
    maximum = value;
    if (position > maximum)
        position = maximum;
}

void OutputPaneModel::refresh(int entryCount, int widest, bool scrollToEnd)
{
    textWdt = widest;
    // The width is judged with the vertical bar as it was before the call, the height with the new
    // horizontal bar. For 400 by 200, a shown vertical bar and a widest entry of 390, 384 is too
    // narrow: the maximum is 6, and 184 / 16 gives 11 rows.
    horz.visible = paneWidth() < textWdt;
    if (horz.visible)
        horz.setMaximum(textWdt - paneWidth());
    visibleLines = lineHeight > 0 ? paneHeight() / lineHeight : 0;
    vert.visible = visibleLines < entryCount;
    vert.setMaximum(vert.visible ? entryCount - visibleLines : 0);
    vert.position = scrollToEnd ? vert.maximum : 0;
    horz.position = 0;
}

bool OutputPaneModel::resize(int entryCount, bool windowVisible)
{
    if (!windowVisible)
        return false;
    if (textWdt > 0) {
        horz.visible = paneWidth() < textWdt;
        // Positions are kept, but setMaximum pulls one back that lies beyond the new end.
        if (horz.visible)
            horz.setMaximum(textWdt - paneWidth());
    }
    if (entryCount == 0)
        return false;
    visibleLines = lineHeight > 0 ? paneHeight() / lineHeight : 0;
    vert.visible = visibleLines < entryCount;
    if (vert.visible)
        vert.setMaximum(entryCount - visibleLines);
    return true;
}

bool OutputPaneModel::wheel(int delta)
{
    if (!vert.visible)
        return false;
    if (delta < 0 && vert.position < vert.maximum)
        ++vert.position;
    else if (delta > 0 && vert.position > 0)
        --vert.position;
    return true;
}

bool OutputPaneModel::key(TPaneKey which)
{
    if (!vert.visible)
        return false;
    // A page is at least one row, so the page keys still move when no whole row fits.
    const int page = std::max(1, visibleLines);
    int target = vert.position;
    switch (which) {
    case TPaneKey::LineUp: target -= 1; break;
    case TPaneKey::LineDown: target += 1; break;
    case TPaneKey::PageUp: target -= page; break;
    case TPaneKey::PageDown: target += page; break;
    case TPaneKey::Home: target = 0; break;
    case TPaneKey::End: target = vert.maximum; break;
    }
    vert.position = std::clamp(target, 0, std::max(0, vert.maximum));
    return true;
}

int OutputPaneModel::rowsToDraw(int entryCount) const
{
    return std::max(0, std::min(entryCount, visibleLines));
}

int LineHeightForFont(int fontHeight)
{
    // MulDiv(h, 12, 10): rounded, halves away from zero.
    const long long h = std::abs(fontHeight);
    // 13 gives 161 / 10 = 16, and 14 gives 173 / 10 = 17.
    return int((h * 12 + 5) / 10);
}
