#pragma once

#include "editor/ui/PageView.h"
#include "fax/core/FaxImage.h"

#include <functional>

// The look of "Show as Fax": the open page, with its layers as they would be
// applied to it, reduced to the black and white page the fax image carries
// under the options in force when it is drawn (options() is asked each
// time, so a change in the options dialog shows at the next redraw).
PageView::PageLook FaxLook(std::function<FaxImageOptions()> options);
