// The Panes pictures loaded by number.
#include "CPictureTable.h"

namespace {

void AddPanesPictures(std::vector<CPictureSpec>& specs)
{
    (void)specs;
}

const CPictureRegistrar registrar(AddPanesPictures);

} // namespace
