import type { ErrorBody, Session, TestService } from './helpers.js';

export interface PlanDay {
  dayNumber: number;
  title: string;
  verseRefs: string[];
  date: string | null;
}

export interface Plan {
  id: string;
  title: string;
  description: string | null;
  status: string;
  isPublic: boolean;
  createdBy: string;
  createdAt: string;
  startDate: string | null;
  icon: string | null;
  color: string | null;
  churchId: string | null;
  ownerName: string;
  memberCount: number;
  myCurrentDay: number;
  days: PlanDay[];
  participants: { userId: string; displayName: string; currentDay: number; joinedAt: string }[];
}

/** Calls to `service` with one account's token. */
export function actingAs(service: TestService, session: Session) {
  return {
    call: <T = unknown>(method: string, path: string, body?: unknown) =>
      service.call<T & ErrorBody>(method, path, { token: session.accessToken, body }),
    ok: <T = unknown>(method: string, path: string, body?: unknown) =>
      service.ok<T>(method, path, { token: session.accessToken, body }),
  };
}

/** A published plan with one day per list of passages (day N is titled "Day N"). */
export async function publishedPlan(
  service: TestService,
  owner: Session,
  {
    days = [['JHN.1.1'], ['JHN.3.1', 'MAT.5.1']],
    isPublic = true,
    startDate = null,
  }: { days?: string[][]; isPublic?: boolean; startDate?: string | null } = {},
): Promise<Plan> {
  const as = actingAs(service, owner);
  const plan = await as.ok<Plan>('POST', '/api/plans', {
    title: 'Gospels in 30 days',
    isPublic,
    startDate,
  });
  for (const [index, verseRefs] of days.entries()) {
    await as.ok('POST', `/api/plans/${plan.id}/days`, {
      dayNumber: index + 1,
      title: `Day ${index + 1}`,
      verseRefs,
    });
  }
  return as.ok<Plan>('POST', `/api/plans/${plan.id}/publish`);
}
