#pragma once

#include <functional>
#include <map>
#include <vector>

// Something that answers commands by their numbers: a view, the document,
// the main frame or the application. Each keeps its own table of command id
// to handler; the router asks them in turn.
class CCommandTarget
{
public:
    using CHandler = std::function<void()>;

    CCommandTarget() = default;
    virtual ~CCommandTarget();
    CCommandTarget(const CCommandTarget&) = delete;
    CCommandTarget& operator=(const CCommandTarget&) = delete;

    // Runs the handler of the command; false when this target has none.
    virtual bool OnCommand(int id);
    bool HandlesCommand(int id) const;
    // The mapped ids in ascending order.
    std::vector<int> GetCommandIds() const;

protected:
    // A later mapping of the same id replaces the earlier one.
    void MapCommand(int id, CHandler handler);
    // Runs one handler. A target whose handlers must be guarded (a failing
    // database must never end the program) overrides it.
    virtual void RunHandler(int id, const CHandler& handler);

private:
    std::map<int, CHandler> m_handlers;
};
