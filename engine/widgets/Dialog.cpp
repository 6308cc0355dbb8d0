#include "engine/widgets/Dialog.h"

#include <utility>

namespace Vivra {

Dialog::Dialog(Image* componentImage_, Image* buttonImage_, int32_t id_, bool modal, std::u16string header_,
               std::u16string body_, std::u16string footer_, int32_t buttonMode_)
    : componentImage(componentImage_), buttonImage(buttonImage_), id(id_), isModal(modal),
      header(std::move(header_)), body(std::move(body_)), footer(std::move(footer_)), buttonMode(buttonMode_)
{
}

int32_t Dialog::NeededHeight(int32_t) { return 0; }

bool Dialog::BlocksOthers() { return isModal; }

} // namespace Vivra
