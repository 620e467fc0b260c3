// The Controls pictures loaded by number.
#include "CPictureTable.h"

namespace {

void AddControlsPictures(std::vector<CPictureSpec>& specs)
{
    (void)specs;
}

const CPictureRegistrar registrar(AddControlsPictures);

} // namespace
