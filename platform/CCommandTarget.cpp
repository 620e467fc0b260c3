/*
 * Looks a command id up in the target's map and runs its handler through the virtual RunHandler,
 * so an override can wrap each call that OnCommand makes.
 */
#include "platform/CCommandTarget.h"

CCommandTarget::~CCommandTarget() = default;

bool CCommandTarget::OnCommand(int id)
{
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // A handler may remap commands while it runs; it runs from a copy.
    const CHandler handler = it->second;
    RunHandler(id, handler);
    return true;
}

bool CCommandTarget::HandlesCommand(int id) const
{
    return m_handlers.count(id) != 0;
}

std::vector<int> CCommandTarget::GetCommandIds() const
{
    std::vector<int> ids;
    ids.reserve(m_handlers.size());
    for (const auto& entry : m_handlers)
        ids.push_back(entry.first);
    return ids;
}

void CCommandTarget::MapCommand(int id, CHandler handler)
{
    m_handlers[id] = std::move(handler);
}

// The base does not use the id, and whatever the handler throws passes on to the caller of
// OnCommand.
void CCommandTarget::RunHandler(int, const CHandler& handler)
{
    handler();
}
