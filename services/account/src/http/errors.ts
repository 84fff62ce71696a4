import type { FastifyError, FastifyInstance } from 'fastify';

/** An error whose title and description are meant for the person using the app. */
export class HttpError extends Error {
  constructor(
    readonly statusCode: number,
    readonly title: string,
    readonly description: string,
  ) {
    super(description);
  }
}

export const badRequest = (description: string) =>
  new HttpError(400, 'Invalid request', description);
export const unauthorized = (description: string) =>
  new HttpError(401, 'Not signed in', description);
export const forbidden = (description: string) => new HttpError(403, 'Not allowed', description);
export const notFound = (description: string) => new HttpError(404, 'Not found', description);
export const conflict = (description: string) => new HttpError(409, 'Conflict', description);
export const payloadTooLarge = (description: string) =>
  new HttpError(413, 'Too large', description);

const frameworkTitles: Record<number, string> = {
  400: 'Invalid request',
  404: 'Not found',
  413: 'Too large',
  415: 'Unsupported content type',
  429: 'Too many requests',
};

function describeFrameworkError(error: FastifyError): string {
  switch (error.code) {
    case 'FST_ERR_CTP_BODY_TOO_LARGE':
      return 'The request body is too large.';
    case 'FST_ERR_CTP_INVALID_MEDIA_TYPE':
      return 'Send the request body as JSON.';
    case 'FST_ERR_CTP_EMPTY_JSON_BODY':
    case 'FST_ERR_CTP_INVALID_JSON_BODY':
      return 'The request body is not valid JSON.';
    default:
      return error.message;
  }
}

/** Every failure leaves the service as a JSON body with `title` and `description`. */
export function installErrorHandling(app: FastifyInstance): void {
  app.setErrorHandler((error: FastifyError | HttpError, request, reply) => {
    if (error instanceof HttpError) {
      return reply
        .status(error.statusCode)
        .send({ title: error.title, description: error.description });
    }
    const status = error.statusCode ?? 500;
    if (status >= 500) {
      request.log.error({ err: error }, 'request failed');
      return reply
        .status(500)
        .send({ title: 'Server error', description: 'Something went wrong on the server.' });
    }
    const title = frameworkTitles[status] ?? 'Request failed';
    return reply.status(status).send({ title, description: describeFrameworkError(error) });
  });
  app.setNotFoundHandler((request, reply) =>
    reply
      .status(404)
      .send({ title: 'Not found', description: `No route for ${request.method} ${request.url}.` }),
  );
}
