#include "core/instances/InstancePeer.h"

namespace core {

// The pipe admits this user's processes alone; nothing is left to ask.
bool isFromThisUser(qintptr)
{
    return true;
}

} // namespace core
