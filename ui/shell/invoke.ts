import { postToHost } from './host'
import type { CommandArgs, CommandName, CommandResult } from './commands'

type ArgsParameter<C extends CommandName> =
  Record<string, never> extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>]

/**
 * Runs a native command. Resolves with its result; rejects with a `ShellError` carrying
 * the host's error text (or the reason the bridge itself failed).
 */
export async function invoke<C extends CommandName>(
  cmd: C,
  ...[args]: ArgsParameter<C>
): Promise<CommandResult<C>> {
  // JSON round trip turns channels into their wire form and drops undefined keys.
  const wireArgs = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>
  return (await postToHost({ kind: 'invoke', cmd, args: wireArgs })) as CommandResult<C>
}
