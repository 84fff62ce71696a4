/**
 * Calendar dates as `YYYY-MM-DD` texts. Arithmetic runs on UTC midnights, where every day has the
 * same length, so a daylight-saving change in someone's time zone never moves a plan's day.
 */

const datePattern = /^(\d{4})-(\d{2})-(\d{2})$/;
const millisecondsPerUtcDay = 86_400_000;

function utcMidnight(date: string): number {
  const match = datePattern.exec(date);
  if (match === null) throw new Error(`not a calendar date: ${date}`);
  return Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

const asDate = (utcMilliseconds: number): string =>
  new Date(utcMilliseconds).toISOString().slice(0, 10);

/** A real date in the form YYYY-MM-DD (no 31 April, no 29 February outside leap years). */
export function isCalendarDate(text: string): boolean {
  return datePattern.test(text) && asDate(utcMidnight(text)) === text;
}

export function addDays(date: string, days: number): string {
  return asDate(utcMidnight(date) + days * millisecondsPerUtcDay);
}

/** Whole days from `from` to `to`; negative when `to` comes first. */
export function daysBetween(from: string, to: string): number {
  return Math.round((utcMidnight(to) - utcMidnight(from)) / millisecondsPerUtcDay);
}

export function isTimeZone(name: string): boolean {
  try {
    new Intl.DateTimeFormat(undefined, { timeZone: name });
    return true;
  } catch {
    return false;
  }
}

/** The calendar date a clock in `timeZone` shows at `instant`. */
export function dateIn(timeZone: string, instant: Date): string {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  }).formatToParts(instant);
  const part = (type: Intl.DateTimeFormatPartTypes) =>
    parts.find((candidate) => candidate.type === type)?.value ?? '';
  return `${part('year')}-${part('month')}-${part('day')}`;
}
