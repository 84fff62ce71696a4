import { z } from 'zod';
import { badRequest } from './errors.js';

function describeIssue(issue: z.ZodIssue): string {
  // Messages written in the schemas are complete sentences; library messages need the field.
  if (issue.message.endsWith('.')) return issue.message;
  const field = issue.path.join('.');
  if (issue.code === z.ZodIssueCode.invalid_type && issue.received === 'undefined') {
    return `${field} is required.`;
  }
  return field === '' ? `${issue.message}.` : `${field}: ${issue.message}.`;
}

/** Parses request input, turning the first problem into a 400 with a readable description. */
export function parseInput<T extends z.ZodTypeAny>(schema: T, input: unknown): z.infer<T> {
  const result = schema.safeParse(input ?? {});
  if (!result.success) {
    const first = result.error.issues[0];
    throw badRequest(first === undefined ? 'The request is not valid.' : describeIssue(first));
  }
  return result.data as z.infer<T>;
}

export const idParams = z.object({ id: z.string().min(1).max(100) });

export const tagList = z
  .array(
    z
      .string()
      .trim()
      .min(1, 'Tags cannot be empty.')
      .max(50, 'A tag can have at most 50 characters.'),
    {
      invalid_type_error: 'tags must be a list of texts.',
    },
  )
  .max(20, 'At most 20 tags are allowed.')
  .default([]);
