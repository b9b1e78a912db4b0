/*
 * Singleton holder of the refresh flags; raising a flag emits Raised, clearing one does not.
 */
#include "core/windows/InAppMessage.h"

TInAppMessageHolder *TInAppMessageHolder::instance()
{
    static TInAppMessageHolder holder;
    return &holder;
}

// The flag is a pointer to a member, so this one function sets any of the flags.
void TInAppMessageHolder::Raise(bool TInAppMessage::*flag)
{
    FMessage.*flag = true;
    emit Raised();
}

void TInAppMessageHolder::Clear(bool TInAppMessage::*flag)
{
    FMessage.*flag = false;
}

TInAppMessage TInAppMessageHolder::Take()
{
    const TInAppMessage m = FMessage;
    FMessage.Clear();
    return m;
}
