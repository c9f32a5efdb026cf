/*
 * Paints an owner-drawn label. It fills the button face, then draws the label's window text in the
 * record's colour and the GUI font, either on one vertically centred line or word-wrapped, by its
 * layout.
 */
#include "app/label_paint_win.h"

#include "app/control_kinds_win.h"
#include "kit/gdi_scopes_win.h"
#include "kit/wide_text_win.h"

namespace velmora {

void PaintLabel(const ComponentRecord& label, const DRAWITEMSTRUCT& item) {
    const std::string text = kit::WindowText(item.hwndItem);
    RECT rect = item.rcItem;
    ::FillRect(item.hDC, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    const kit::DcStateScope saved(item.hDC); // mode, colour and font come back
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, label.textColour);
    ::SelectObject(item.hDC, GuiFont());
    // DT_VCENTER takes effect only with DT_SINGLELINE, so the other layout wraps from the top
    // instead.
    const UINT format = label.layout == TextLayout::SingleLineCentredVertically
                            ? DT_LEFT | DT_SINGLELINE | DT_VCENTER
                            : DT_LEFT | DT_WORDBREAK;
    ::DrawTextA(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

} // namespace velmora
