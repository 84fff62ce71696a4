import { conflict, forbidden, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { canSeePlan, type PlanRow, type PlanStore } from './plans.js';

/** Who may do what with a plan; every check answers the error the person should read. */
export class PlanAccess {
  constructor(private readonly plans: PlanStore) {}

  /** A plan the user may see; one they may not is answered as if it did not exist. */
  async visible(params: unknown, userId: string): Promise<PlanRow> {
    const { id } = parseInput(idParams, params);
    const plan = await this.plans.find(id);
    if (plan === undefined || !(await canSeePlan(this.plans, plan, userId))) {
      throw notFound('Plan not found.');
    }
    return plan;
  }

  async owned(params: unknown, userId: string, action: string): Promise<PlanRow> {
    const plan = await this.visible(params, userId);
    if (plan.created_by !== userId) throw forbidden(`Only the plan's owner can ${action}.`);
    return plan;
  }

  /** An owned plan that still takes changes: archived and completed plans are kept as they were. */
  async editable(params: unknown, userId: string, action: string): Promise<PlanRow> {
    const plan = await this.owned(params, userId, action);
    if (plan.status !== 'Draft' && plan.status !== 'Active') {
      throw conflict(`This plan is ${plan.status.toLowerCase()}, so it can no longer be changed.`);
    }
    return plan;
  }

  /** A plan the user owns or has joined, whose progress they may move. */
  async takingPart(params: unknown, userId: string): Promise<PlanRow> {
    const plan = await this.visible(params, userId);
    if (plan.created_by !== userId && !(await this.plans.isParticipant(plan.id, userId))) {
      throw forbidden('Join this plan before recording progress.');
    }
    return plan;
  }
}

export function requireActive(plan: PlanRow): void {
  if (plan.status !== 'Active') {
    throw conflict(`Progress cannot be recorded on a plan that is ${plan.status.toLowerCase()}.`);
  }
}
