#include "nelvo/product.h"

#include "nelvo/path.h"

namespace nelvo {

std::string product_data_folder()
{
    std::string base = app_data_folder();
    if (base.empty())
        return base;
    return base + "/" + company_name + "/" + product_name;
}

} // namespace nelvo
