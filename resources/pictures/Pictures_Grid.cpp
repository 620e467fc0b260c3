// The Grid pictures loaded by number.
#include "CPictureTable.h"

namespace {

void AddGridPictures(std::vector<CPictureSpec>& specs)
{
    (void)specs;
}

const CPictureRegistrar registrar(AddGridPictures);

} // namespace
