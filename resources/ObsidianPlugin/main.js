'use strict';

// Cuebrow's companion plugin. "Send to Cuebrow" writes the active note's Markdown (or the
// selection, when there is one) to the file that Cuebrow polls once a second.

const { MarkdownView, Notice, Plugin } = require('obsidian');
const fs = require('fs');
const os = require('os');
const path = require('path');

const COMMAND_NAME = 'Send to Cuebrow';

// Fixed on every platform: Cuebrow keeps all of its files in this one folder.
function contentFilePath() {
  return path.join(os.homedir(), 'Library', 'Application Support', 'Cuebrow', 'cuebrow-content.md');
}

// Cuebrow may read the file at any moment, so the text goes to a temporary file in the same
// folder first and is renamed over the old one: a read sees either the old text or the new.
async function writeContent(text) {
  const target = contentFilePath();
  const folder = path.dirname(target);
  await fs.promises.mkdir(folder, { recursive: true });
  const unique = `${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  const temporary = path.join(folder, `.cuebrow-content-${unique}.tmp`);
  try {
    await fs.promises.writeFile(temporary, text, { encoding: 'utf8', flag: 'wx' });
    await fs.promises.rename(temporary, target);
  } catch (error) {
    await fs.promises.rm(temporary, { force: true }).catch(() => {});
    throw error;
  }
  return target;
}

// The text to send: the selection in the editor if there is one, else the whole note as it is
// in the editor (unsaved edits included).
function textToSend(view) {
  const editing = typeof view.getMode !== 'function' || view.getMode() === 'source';
  const selection = editing && view.editor ? view.editor.getSelection() : '';
  if (selection) {
    return { text: selection, isSelection: true };
  }
  return { text: view.getViewData(), isSelection: false };
}

module.exports = class CuebrowPlugin extends Plugin {
  async onload() {
    this.addCommand({
      id: 'send-to-cuebrow',
      name: COMMAND_NAME,
      callback: () => this.sendToCuebrow(),
    });
    this.addRibbonIcon('send', COMMAND_NAME, () => this.sendToCuebrow());
  }

  // Never throws: every outcome is told to the user in a notice.
  async sendToCuebrow() {
    try {
      const view = this.app.workspace.getActiveViewOfType(MarkdownView);
      if (!view) {
        new Notice('Open a note to send it to Cuebrow.');
        return false;
      }
      const { text, isSelection } = textToSend(view);
      await writeContent(text);
      new Notice(isSelection ? 'Selection sent to Cuebrow.' : 'Note sent to Cuebrow.');
      return true;
    } catch (error) {
      const reason = error && error.message ? error.message : String(error);
      new Notice(`Could not send to Cuebrow: ${reason}`);
      return false;
    }
  }
};
