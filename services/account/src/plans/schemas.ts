import { z } from 'zod';
import { bookForCode } from '../bible/catalog.js';
import { isCalendarDate, isTimeZone } from './calendar.js';

export const maxDays = 400;

const dayNumber = z
  .number({ required_error: 'dayNumber is required.' })
  .int('dayNumber must be a whole number.')
  .min(1, 'dayNumber must be 1 or more.');

const title = z
  .string({ required_error: 'Title is required.' })
  .trim()
  .min(1, 'Title is required.')
  .max(200, 'Title must be at most 200 characters.');

const description = z
  .string()
  .trim()
  .max(2000, 'Description must be at most 2000 characters.')
  .nullable()
  .transform((text) => (text === '' ? null : text));

const isPublic = z.boolean({ invalid_type_error: 'isPublic must be true or false.' });

const startDate = z
  .string({ invalid_type_error: 'startDate must be a date like 2027-03-28, or null.' })
  .refine(isCalendarDate, 'startDate must be a date like 2027-03-28, or null.')
  .nullable();

// The app decides how an icon or colour it does not know looks, so any short value is kept.
const icon = z
  .string({ invalid_type_error: 'icon must be a text or null.' })
  .trim()
  .max(16, 'icon must be at most 16 characters.')
  .nullable()
  .transform((text) => (text === '' ? null : text));

const color = z
  .string({ invalid_type_error: 'color must be a colour id or null.' })
  .regex(/^[a-z]{1,32}$/, 'color must be a colour id of lower-case letters, e.g. emerald.')
  .nullable();

const verseRefPattern = /^([1-3]?[A-Z]{2,3})\.(\d{1,3})\.(\d{1,3})$/;

const verseRef = z.string().refine(
  (ref) => {
    const match = verseRefPattern.exec(ref);
    const book = match?.[1] === undefined ? undefined : bookForCode(match[1]);
    const chapter = Number(match?.[2]);
    return book !== undefined && chapter >= 1 && chapter <= book.chapters;
  },
  (ref) => ({ message: `"${ref}" is not a passage of the form BOOK.CHAPTER.VERSE, e.g. JHN.3.1.` }),
);

const verseRefs = z
  .array(verseRef, { invalid_type_error: 'verseRefs must be a list of passages.' })
  .max(50, 'A day can list at most 50 passages.');

const dayTitle = z.string().trim().max(200, 'Day title must be at most 200 characters.');

export const newPlan = z.object({
  title,
  description: description.optional().transform((text) => text ?? null),
  isPublic: isPublic.default(false),
  startDate: startDate.default(null),
  icon: icon.default(null),
  color: color.default(null),
});

/** Only the fields sent change; an unknown field is refused rather than silently ignored. */
export const planChanges = z
  .object({
    title: title.optional(),
    description: description.optional(),
    isPublic: isPublic.optional(),
    startDate: startDate.optional(),
    icon: icon.optional(),
    color: color.optional(),
  })
  .strict();

export const newDay = z.object({
  dayNumber,
  title: dayTitle.default(''),
  verseRefs: verseRefs.default([]),
});

export const schedule = z.object({
  days: z
    .array(
      z.object({
        dayNumber: dayNumber.optional(),
        title: dayTitle.optional(),
        verseRefs: verseRefs.optional(),
      }),
      {
        required_error: 'days is required.',
        invalid_type_error: 'days must be a list of days.',
      },
    )
    .max(maxDays, `A plan can have at most ${maxDays} days.`),
});

export const progressBody = z.object({ dayNumber });

const timeZoneMessage = 'timeZone must be a time zone name such as Europe/Berlin.';

export const todayQuery = z.object({
  timeZone: z.string({ required_error: timeZoneMessage }).refine(isTimeZone, timeZoneMessage),
});

export const memberParams = z.object({
  id: z.string().min(1).max(100),
  userId: z.string().min(1).max(100),
});
