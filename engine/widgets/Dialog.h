#pragma once
// The engine's simple dialog box: a header, a body, a footer and one or two
// buttons (1000 and 1001) that report to a DialogListener. Here yet: what the
// application base reads and sets; the drawing and the buttons join with the
// widget issue.
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Vivra {

class DialogListener;
class Image;

class Dialog : public Widget {
public:
    Image* componentImage;
    Image* buttonImage;
    int32_t id;
    bool isModal;
    std::u16string header;
    std::u16string body;
    std::u16string footer;
    int32_t buttonMode;   // 1: "YES" and "NO", otherwise "OK" and "CANCEL"
    int32_t result = -1;  // the button that closed it; -1 while open
    DialogListener* listener = nullptr;

    Dialog(Image* componentImage, Image* buttonImage, int32_t id, bool modal, std::u16string header,
           std::u16string body, std::u16string footer, int32_t buttonMode);

    // The height the dialog needs at this width.
    virtual int32_t NeededHeight(int32_t width);
    // Whether it keeps the widgets below it from input.
    virtual bool BlocksOthers();
};

} // namespace Vivra
