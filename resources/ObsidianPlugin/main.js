'use strict';

// Cuebrow's companion plugin. "Send to Cuebrow" writes the active note's Markdown without its
// front matter (or the selection, when there is one) to the file that Cuebrow polls once a second.

const { MarkdownView, Notice, Plugin } = require('obsidian');
const fs = require('fs');
const os = require('os');
const path = require('path');

const COMMAND_NAME = 'Send to Cuebrow';

// Cuebrow's folders, computed as Cuebrow computes them: the XDG base directories, where an
// unset, empty or relative variable means the default under the home folder.
function xdgFolder(variable, ...fallback) {
  const value = process.env[variable];
  return value && path.isAbsolute(value) ? value : path.join(os.homedir(), ...fallback);
}

function dataFolder() {
  return path.join(xdgFolder('XDG_DATA_HOME', '.local', 'share'), 'cuebrow');
}

function configFolder() {
  return path.join(xdgFolder('XDG_CONFIG_HOME', '.config'), 'cuebrow');
}

function contentFilePath() {
  return path.join(dataFolder(), 'cuebrow-content.md');
}

// Until Cuebrow has moved an earlier version's settings into its config folder, they are the
// ones in use.
function configFilePaths() {
  return [
    path.join(configFolder(), 'config.json'),
    path.join(os.homedir(), 'Library', 'Application Support', 'Cuebrow', 'config.json'),
  ];
}

// A settings file is a few kilobytes; anything larger is not one.
const MAX_CONFIG_BYTES = 2 * 1024 * 1024;

// Cuebrow's settings, or null when they cannot be read.
async function readCuebrowConfig() {
  for (const file of configFilePaths()) {
    const config = await readConfigFile(file);
    if (config !== undefined) {
      return config;
    }
  }
  return null;
}

// The settings in `file`; undefined when there is no such file, null when it cannot be read.
// Opened without blocking and checked on the open file, so that a pipe or a device in its place
// never hangs the send.
async function readConfigFile(file) {
  let handle;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    const info = await handle.stat();
    if (!info.isFile() || info.size > MAX_CONFIG_BYTES) {
      return null;
    }
    const config = JSON.parse(await handle.readFile({ encoding: 'utf8' }));
    return config && typeof config === 'object' && !Array.isArray(config) ? config : null;
  } catch (error) {
    return error && error.code === 'ENOENT' ? undefined : null;
  } finally {
    if (handle) {
      await handle.close().catch(() => {});
    }
  }
}

// Whether Cuebrow, as its settings stand, shows what the plugin writes. Cuebrow shows its active
// source, and only while that source is enabled (files without the list enable it implicitly).
function showsObsidian(config) {
  const enabled = config.enabledSourceTypes;
  return config.activeSourceType === 'obsidian' &&
    (enabled === undefined || enabled === null || (Array.isArray(enabled) && enabled.includes('obsidian')));
}

// Cuebrow may read the file at any moment, so the text goes to a temporary file in the same
// folder first, synced, and is renamed over the old one: a read sees either the old text or the
// new, and a full disk or a power cut never leaves a cut-short script. The folder, when this
// creates it, and the script are the user's alone.
async function writeContent(text) {
  const target = contentFilePath();
  const folder = path.dirname(target);
  await fs.promises.mkdir(folder, { recursive: true, mode: 0o700 });
  const unique = `${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  const temporary = path.join(folder, `.cuebrow-content-${unique}.tmp`);
  let handle;
  try {
    handle = await fs.promises.open(temporary, 'wx', 0o600);
    await handle.writeFile(text, { encoding: 'utf8' });
    await handle.sync();
    const closing = handle;
    handle = null;
    await closing.close();
    await fs.promises.rename(temporary, target);
  } catch (error) {
    if (handle) {
      await handle.close().catch(() => {});
    }
    await fs.promises.rm(temporary, { force: true }).catch(() => {});
    throw error;
  }
  await syncFolder(folder);
  return target;
}

// Makes the rename durable; a file system that cannot sync a folder is no failure of the send.
async function syncFolder(folder) {
  let handle;
  try {
    handle = await fs.promises.open(folder, 'r');
    await handle.sync();
  } catch (error) {
    // The script is in place either way.
  } finally {
    if (handle) {
      await handle.close().catch(() => {});
    }
  }
}

// Where the note's front matter ends, as Obsidian's metadata cache records it (newer versions
// give `frontmatterPosition`, older ones `frontmatter.position`); -1 when it has none.
/** @param {import('obsidian').App} app @param {import('obsidian').MarkdownView} view @param {string} text */
function frontMatterEnd(app, view, text) {
  const cache = view.file && app.metadataCache ? app.metadataCache.getFileCache(view.file) : null;
  const position = cache && (cache.frontmatterPosition || (cache.frontmatter && cache.frontmatter.position));
  if (!position || !position.end || typeof position.end.offset !== 'number') {
    return -1;
  }
  const end = position.end.offset;
  // The cache describes the saved file; unsaved edits in the editor may have moved the block.
  if (!text.startsWith('---') || text.slice(Math.max(0, end - 3), end) !== '---') {
    return -1;
  }
  return end;
}

/** @param {import('obsidian').App} app @param {import('obsidian').MarkdownView} view @param {string} text */
function withoutFrontMatter(app, view, text) {
  const end = frontMatterEnd(app, view, text);
  if (end < 0) {
    return text;
  }
  // The line break after the closing "---" belongs to the front matter too.
  return text.slice(end).replace(/^\r?\n/, '');
}

// The text selected in the reading view: a selection of the rendered page, inside this view.
/** @param {import('obsidian').MarkdownView} view */
function readingViewSelection(view) {
  const container = view.containerEl;
  // The app declares `activeWindow` as a global variable, not a property of globalThis; it is
  // absent outside the app.
  const win = (container && container.win) ||
    (typeof activeWindow !== 'undefined' ? activeWindow : null) ||
    (typeof window !== 'undefined' ? window : null);
  const selection = win && typeof win.getSelection === 'function' ? win.getSelection() : null;
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) {
    return '';
  }
  if (container && typeof container.contains === 'function' && !container.contains(selection.anchorNode)) {
    return '';
  }
  return selection.toString();
}

// The text to send: the selection if there is one (in the editor, or on the page in the
// reading view), else the whole note as it is in the editor (unsaved edits included) without
// its front matter, which is metadata and not part of the script.
/** @param {import('obsidian').App} app @param {import('obsidian').MarkdownView} view */
function textToSend(app, view) {
  const editing = typeof view.getMode !== 'function' || view.getMode() === 'source';
  const selection = editing ? (view.editor ? view.editor.getSelection() : '') : readingViewSelection(view);
  if (selection) {
    return { text: selection, isSelection: true };
  }
  return { text: withoutFrontMatter(app, view, view.getViewData()), isSelection: false };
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
      const { text, isSelection } = textToSend(this.app, view);
      await writeContent(text);
      const sent = isSelection ? 'Selection sent to Cuebrow.' : 'Note sent to Cuebrow.';
      // Only the active source is shown, and by default that is the clipboard: a bare "sent"
      // would leave the user wondering why nothing changed.
      const config = await readCuebrowConfig();
      if (config && !showsObsidian(config)) {
        new Notice(`${sent} Cuebrow shows its clipboard: switch its source to Obsidian.`);
      } else {
        new Notice(sent);
      }
      return true;
    } catch (error) {
      const reason = error && error.message ? error.message : String(error);
      new Notice(`Could not send to Cuebrow: ${reason}`);
      return false;
    }
  }
};
