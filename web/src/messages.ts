// The page-side message conventions: transient messages at the top, alert and
// confirm boxes, the blocking overlay. Pages use these, not Element Plus
// directly, so every message looks and behaves alike.
import { ElLoading, ElMessage, ElMessageBox } from 'element-plus';

export type MessageKind = 'error' | 'warning' | 'info' | 'success';

/** Background of every blocking overlay. */
export const OVERLAY_BACKGROUND = 'rgba(0, 0, 0, 0.7)';

/** A transient message at the top of the window. */
export function showMessage(kind: MessageKind, text: string): void {
  ElMessage({ type: kind, message: text, grouping: false });
}

/** A modal box with one button; resolves when it has been closed, however. */
export async function alertBox(text: string, title: string, kind: MessageKind, buttonText = '确定'): Promise<void> {
  try {
    await ElMessageBox.alert(text, title, { type: kind, confirmButtonText: buttonText });
  } catch {
    // Closed by the corner cross or Escape: closed all the same.
  }
}

/** A modal box with two buttons; resolves true for the confirm button ("确定"). */
export async function confirmBox(text: string, title: string, kind: MessageKind): Promise<boolean> {
  try {
    await ElMessageBox.confirm(text, title, { type: kind, confirmButtonText: '确定', cancelButtonText: '取消' });
    return true;
  } catch {
    return false;
  }
}

/** Asks for a typed path (the browser mode has no native dialogs); null when cancelled or empty. */
export async function promptForPath(title: string, defaultPath: string): Promise<string | null> {
  try {
    const { value } = await ElMessageBox.prompt(title, '', {
      inputValue: defaultPath,
      confirmButtonText: '确定',
      cancelButtonText: '取消',
    });
    const typed = value.trim();
    return typed === '' ? null : typed;
  } catch {
    return null;
  }
}

export interface BlockingOverlay {
  setText(text: string): void;
  close(): void;
}

/** A full-window overlay with a spinner and a text that blocks every control. */
export function showBlockingOverlay(text: string): BlockingOverlay {
  const loading = ElLoading.service({ fullscreen: true, lock: true, text, background: OVERLAY_BACKGROUND });
  return {
    setText: (next) => loading.setText(next),
    close: () => loading.close(),
  };
}
