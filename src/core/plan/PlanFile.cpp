#include "core/plan/PlanFile.h"

namespace core {
namespace {

PlanFile planOf(const FileBytes &file)
{
    PlanFile plan;
    plan.failure = file.failure;
    plan.identity = file.identity;
    if (plan.wasRead())
        plan.reading = readPlan(file.bytes);
    return plan;
}

} // namespace

PlanFile readPlanFile(const QByteArray &path)
{
    return planOf(readRegularFile(path, PLAN_FILE_BYTE_LIMIT));
}

PlanFile readPlanFromStandardInput()
{
    return planOf(readStandardInput(PLAN_FILE_BYTE_LIMIT));
}

} // namespace core
