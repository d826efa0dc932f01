'use strict';

// Runs the plugin's "Send to Cuebrow" on a note whose text is read from standard input, as if
// the user had run the command in Obsidian. The content file goes under $HOME. Exits 0 when the
// plugin reports success.

const { obsidian, startPlugin } = require('./support/harness');

async function main() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  const text = Buffer.concat(chunks).toString('utf8');
  const plugin = await startPlugin(new obsidian.MarkdownView({ text }));
  const sent = await plugin.commands[0].callback();
  for (const message of obsidian.Notice.shown) console.log(message);
  process.exitCode = sent ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 2;
});
