/*
 * Picks the next step from a snapshot of the store's state and changes nothing itself, so acting
 * on it is left to the caller.
 */
#include "reminders/PunchReminderDecision.h"

#include "reminders/PunchReminderLedger.h"

namespace PunchReminder {

Decision decide(const Inputs &inputs)
{
    if (!inputs.enabled || inputs.busy || inputs.notifying || !inputs.signedIn || !inputs.message.isEmpty() ||
        inputs.recordAgeMs >= usableRecordMs || inputs.employee.isEmpty() || !inputs.day || !inputs.worked)
        return {};
    const std::optional<int> target = dueTarget(*inputs.day, *inputs.worked, inputs.remindedThrough);
    if (!target)
        return {};
    // Tested after the target, so an ageing record with nothing due causes no fetch.
    if (inputs.recordAgeMs > freshRecordMs)
        return inputs.undelivered ? Decision{} : Decision{Decision::Step::FetchFirst};
    return {Decision::Step::Post, *target};
}

} // namespace PunchReminder
