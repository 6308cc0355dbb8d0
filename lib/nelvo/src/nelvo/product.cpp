// The per-user data folders named by the company and product.
#include "nelvo/product.h"

#include "nelvo/path.h"

namespace nelvo {

std::string product_folder_part(const std::string& company, const std::string& product)
{
    return company.empty() ? product : company + "/" + product;
}

std::string user_data_folder(const std::string& sub)
{
    std::string base = app_data_folder();
    if (base.empty())
        return base;
    // normalize_path gives single '/' separators; the leading one goes too,
    // so that sub always lies inside base.
    std::string part = normalize_path(sub);
    part.erase(0, part.find_first_not_of('/'));
    for (std::size_t start = 0; start <= part.size();) {
        std::size_t end = part.find('/', start);
        if (end == std::string::npos)
            end = part.size();
        if (part.compare(start, end - start, "..") == 0)
            return std::string();
        start = end + 1;
    }
    return part.empty() ? base : base + "/" + part;
}

std::string product_data_folder() { return user_data_folder(product_folder_part()); }

} // namespace nelvo
