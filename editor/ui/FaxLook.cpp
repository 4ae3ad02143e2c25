#include "editor/ui/FaxLook.h"

#include "editor/core/LayerStack.h"

PageView::PageLook FaxLook(std::function<FaxImageOptions()> options)
{
    return [options = std::move(options)](const LayerStack& layers, int dpiX, int dpiY) {
        PageParameters parameters;
        parameters.dpiX = dpiX > 0 ? dpiX : PageParameters::kDefaultDpi;
        parameters.dpiY = dpiY > 0 ? dpiY : parameters.dpiX;
        // The same flattening into the page's own pixel format as applying
        // the changes does, so that what is shown is what will be sent.
        return FaxPageImage(layers.toPage(parameters), options());
    };
}
