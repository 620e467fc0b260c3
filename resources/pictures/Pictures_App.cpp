// The App pictures loaded by number.
#include "CPictureTable.h"

namespace {

void AddAppPictures(std::vector<CPictureSpec>& specs)
{
    (void)specs;
}

const CPictureRegistrar registrar(AddAppPictures);

} // namespace
